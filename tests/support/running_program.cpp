#include "support/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/file_contents.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

running_program::running_program(const std::filesystem::path& directory, const std::string& program,
                                 const std::vector<std::string>& arguments) {
  output_directory_ = output_scratch_.path();
  const std::string output = (output_directory_ / "stdout").string();
  const std::string error = (output_directory_ / "stderr").string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(input[0], 0);
    close(input[0]);
    close(input[1]);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    // The test runner may have set these aside; the program must meet the usual defaults.
    for (int signal_number : {SIGTERM, SIGHUP, SIGPIPE, SIGINT}) signal(signal_number, SIG_DFL);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(input[0]);
  input_writer_ = input[1];
}

running_program::~running_program() {
  if (pid_ > 0 && !has_ended()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_writer_ >= 0) close(input_writer_);
}

bool running_program::has_ended() {
  if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

bool running_program::wait_for_output(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (standard_output().find(text) != std::string::npos) return true;
    if (has_ended()) return standard_output().find(text) != std::string::npos;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

void running_program::send_signal(int signal_number) const {
  kill(pid_, signal_number);
}

int running_program::wait_for_exit() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!has_ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

std::string running_program::standard_output() const {
  return file_contents(output_directory_ / "stdout");
}

std::string running_program::standard_error() const {
  return file_contents(output_directory_ / "stderr");
}
