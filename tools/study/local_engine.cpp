#include "tools/study/local_engine.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <string>

#include "tools/study/task_state.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

extern "C" void request_stop(int) {
  stop_requested = 1;
}

// Installs the stop handler for the pool's lifetime and puts the earlier ones back after.
class stop_handlers {
 public:
  stop_handlers() {
    stop_requested = 0;
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_interrupt_);
    sigaction(SIGTERM, &action, &old_terminate_);
  }
  ~stop_handlers() {
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigaction(SIGTERM, &old_terminate_, nullptr);
  }

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
};

pid_t start_task(const std::filesystem::path& study_program, const std::filesystem::path& task) {
  const std::string program = study_program.string();
  const std::string parent = task.parent_path().string();
  const std::string name = task.filename().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execl(program.c_str(), program.c_str(), "run-task", parent.c_str(), name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set here too, so that the group exists before the parent may need to signal it.
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

}  // namespace

local_outcome run_locally(const std::vector<std::filesystem::path>& task_directories, int jobs,
                          const std::filesystem::path& study_program, progress_display& progress) {
  const stop_handlers handlers;
  std::map<pid_t, std::filesystem::path> running;
  std::size_t next = 0;
  while (!stop_requested && (next < task_directories.size() || !running.empty())) {
    while (!stop_requested && next < task_directories.size() &&
           static_cast<int>(running.size()) < jobs) {
      const pid_t pid = start_task(study_program, task_directories[next]);
      if (pid < 0) break;
      running[pid] = task_directories[next++];
    }
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const auto found = running.find(ended);
    if (found == running.end()) continue;
    const bool failed = read_task_state(found->second).status != task_status::complete;
    progress.task_finished(found->second.filename().string(), failed);
    running.erase(found);
  }
  if (!stop_requested) return {};
  for (const auto& [pid, task] : running) kill(-pid, SIGTERM);
  for (const auto& [pid, task] : running) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return {true};
}
