#include "tools/study/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "tools/study/chain_progress.h"
#include "tools/study/stop_signals.h"

namespace {

// Only async-signal-safe calls between fork and exec. A relayed output is already the pipe's
// write end.
[[noreturn]] void become_child(const std::vector<std::string>& arguments,
                               const std::filesystem::path& directory, const child_output& output,
                               int relayed_output, pid_t parent) {
  stop_when_parent_ends(parent);
  const int flags = O_WRONLY | O_CREAT | (output.append ? O_APPEND : O_TRUNC);
  const int out =
      relayed_output >= 0 ? relayed_output : open(output.standard_output.c_str(), flags, 0644);
  const int err = open(output.standard_error.c_str(), flags, 0644);
  if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
    _exit(127);
  const int null_input = open("/dev/null", O_RDONLY);
  if (null_input >= 0) dup2(null_input, STDIN_FILENO);
  if (chdir(directory.c_str()) != 0) {
    const char message[] = "cannot enter the task's directory\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  const char* reason = strerror(errno);
  (void)!write(STDERR_FILENO, argv[0], strlen(argv[0]));
  (void)!write(STDERR_FILENO, ": cannot be started: ", 21);
  (void)!write(STDERR_FILENO, reason, strlen(reason));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(127);
}

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the child's output to its end, so that the child never blocks on a full pipe, even
// when the log can no longer be written.
struct relay_result {
  bool written;
  int failure_reason;
};

relay_result relay_output(int from, std::FILE* to, log_limits limits,
                          const std::optional<std::filesystem::path>& progress_file) {
  bounded_log log(to, limits);
  std::optional<progress_tap> progress;
  if (progress_file) progress.emplace(*progress_file);
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t count = read(from, buffer.data(), buffer.size());
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    log.append({buffer.data(), static_cast<std::size_t>(count)});
    if (progress) progress->append({buffer.data(), static_cast<std::size_t>(count)});
  }
  if (progress) progress->finish();
  const bool written = log.finish();
  return {written, log.failure_reason()};
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

int run_child(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              const child_output& output) {
  if (!output.standard_output_limits) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) become_child(arguments, directory, output, -1, parent);
    return wait_for(pid);
  }
  const std::unique_ptr<std::FILE, file_closer> log(
      std::fopen(output.standard_output.c_str(), output.append ? "ab" : "wb"));
  int pipe_ends[2];
  if (!log || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    std::cerr << output.standard_output.string() << ": cannot be written: " << strerror(errno)
              << "\n";
    return 127;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return 127;
  }
  if (pid == 0) become_child(arguments, directory, output, pipe_ends[1], parent);
  close(pipe_ends[1]);
  const relay_result logged =
      relay_output(pipe_ends[0], log.get(), *output.standard_output_limits, output.progress_file);
  close(pipe_ends[0]);
  if (!logged.written) {
    std::cerr << output.standard_output.string() << ": could not be written in full"
              << (logged.failure_reason != 0
                      ? std::string(" (") + strerror(logged.failure_reason) + ")"
                      : std::string())
              << "\n";
  }
  return wait_for(pid);
}

std::string shell_quoted(const std::string& argument) {
  const bool plain = !argument.empty() && argument.find_first_not_of(
                                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789-_./=+:,") == std::string::npos;
  if (plain) return argument;
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string shell_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    line += (line.empty() ? "" : " ") + shell_quoted(argument);
  }
  return line;
}
