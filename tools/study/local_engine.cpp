#include "tools/study/local_engine.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tools/study/stop_signals.h"
#include "tools/study/task_state.h"

namespace {

pid_t start_task(const std::filesystem::path& study_program, const std::filesystem::path& task) {
  const std::string program = study_program.string();
  const std::string study = task.parent_path().string();
  const std::string name = task.filename().string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) signal(stop, SIG_DFL);
    stop_when_parent_ends(parent);
    execl(program.c_str(), program.c_str(), "run-task", study.c_str(), name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set here too, so that the group exists before the parent may need to signal it.
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// The runner ends first; the fit it ran may still be putting its files back in order (a
// continued chain cut back to the one before), and a study started again at once must not
// find them half done. A group that outlasts the grace time is killed.
void wait_for_group_to_end(pid_t group) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (kill(-group, 0) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(-group, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

local_outcome run_locally(const std::vector<std::filesystem::path>& task_directories, int jobs,
                          const std::filesystem::path& study_program, progress_display& progress,
                          const running_tasks_watch& watch) {
  auto watched_at = std::chrono::steady_clock::now();
  std::map<pid_t, std::filesystem::path> running;
  std::size_t next = 0;
  while (stop_signal() == 0 && (next < task_directories.size() || !running.empty())) {
    while (stop_signal() == 0 && next < task_directories.size() &&
           static_cast<int>(running.size()) < jobs) {
      const pid_t pid = start_task(study_program, task_directories[next]);
      if (pid < 0) break;
      running[pid] = task_directories[next++];
    }
    int status = 0;
    const pid_t ended = waitpid(-1, &status, watch ? WNOHANG : 0);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ended == 0) {
      if (std::chrono::steady_clock::now() - watched_at >= std::chrono::seconds(1)) {
        std::vector<std::filesystem::path> directories;
        for (const auto& [pid, task] : running) directories.push_back(task);
        watch(directories);
        watched_at = std::chrono::steady_clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const auto found = running.find(ended);
    if (found == running.end()) continue;
    const bool failed = read_task_state(found->second).status != task_status::complete;
    progress.task_finished(found->second.filename().string(), failed);
    running.erase(found);
  }
  if (stop_signal() == 0) return {};
  for (const auto& [pid, task] : running) kill(-pid, SIGTERM);
  for (const auto& [pid, task] : running) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    wait_for_group_to_end(pid);
  }
  return {stop_signal()};
}
