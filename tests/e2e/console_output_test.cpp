// Standard output off a terminal is held back and written out in large pieces: what reaches a
// file, a pipe or a terminal is still the same, complete after a fatal end too, and a prompt
// is shown before the program waits for its answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console_buffer.h"
#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

constexpr auto kPatience = std::chrono::seconds(20);

// The program's argument vector, for exec.
std::vector<char*> argument_vector(const std::vector<std::string>& arguments) {
  std::vector<char*> vector = {const_cast<char*>(SHOAL_EXECUTABLE)};
  for (const std::string& argument : arguments)
    vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  return vector;
}

// In a child process: the run's directory, standard error discarded, then the program.
[[noreturn]] void exec_shoal(const shoal_run& run, const std::vector<std::string>& arguments) {
  const int null_device = open("/dev/null", O_RDWR);
  if (chdir(run.directory().c_str()) != 0 || null_device < 0) _exit(127);
  dup2(null_device, STDERR_FILENO);
  std::vector<char*> argv = argument_vector(arguments);
  execv(argv[0], argv.data());
  _exit(127);
}

int exit_code_of(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Appends what the descriptor delivers within the time left; false at its end or on timeout.
bool read_more(int descriptor, std::string& text, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  pollfd input = {descriptor, POLLIN, 0};
  if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[4096];
  const ssize_t count = read(descriptor, chunk, sizeof chunk);
  if (count <= 0) return false;
  text.append(chunk, static_cast<size_t>(count));
  return true;
}

// Standard output through a pipe to another process.
std::string output_through_pipe(shoal_run& run, const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    const int no_input = open("/dev/null", O_RDONLY);
    dup2(no_input, STDIN_FILENO);
    exec_shoal(run, arguments);
  }
  close(ends[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (read_more(ends[0], output, deadline)) {
  }
  close(ends[0]);
  exit_code_of(child);
  return output;
}

// Standard output on a terminal, whose line ends are passed on as they are.
std::string output_on_terminal(shoal_run& run, const std::vector<std::string>& arguments) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return "forkpty failed";
  if (child == 0) {
    termios mode;
    tcgetattr(STDOUT_FILENO, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
    const int no_input = open("/dev/null", O_RDONLY);
    dup2(no_input, STDIN_FILENO);
    exec_shoal(run, arguments);
  }
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (read_more(terminal, output, deadline)) {
  }
  close(terminal);
  exit_code_of(child);
  return output;
}

struct sink_case {
  const char* name;
  const char* data;
  std::vector<std::string> arguments;
  int exit_code;
};

class ConsoleSinks : public ::testing::TestWithParam<sink_case> {};

// On a terminal every line is written as it ends, so the terminal shows all that was printed.
// Each run prints more than the console holds at once.
TEST_P(ConsoleSinks, AFileAndAPipeGetWhatATerminalShows) {
  const sink_case& c = GetParam();
  shoal_run to_file(c.data), to_pipe(c.data), to_terminal(c.data);
  ASSERT_EQ(to_file.run(c.arguments), c.exit_code) << to_file.standard_error();
  const std::string& in_file = to_file.standard_output();
  const std::string on_terminal = output_on_terminal(to_terminal, c.arguments);
  EXPECT_GT(in_file.size(), console_buffer::default_capacity);
  EXPECT_TRUE(in_file == on_terminal)
      << "file " << in_file.size() << " bytes, terminal " << on_terminal.size() << " bytes";
  const std::string through_pipe = output_through_pipe(to_pipe, c.arguments);
  EXPECT_TRUE(in_file == through_pipe)
      << "file " << in_file.size() << " bytes, pipe " << through_pipe.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ConsoleSinks,
    ::testing::Values(sink_case{"sampling",
                                "tests/fixtures/small.dat",
                                {"-mcmc", "300", "-mcsave", "10", "-mcseed", "5"},
                                0},
                      // The Hessian of three years is not positive definite: a fatal end.
                      sink_case{"fatal_end_after_the_hessian", "tests/fixtures/tiny.dat", {}, 1},
                      // The sampler has printed its set-up when it misses the starting values.
                      sink_case{"fatal_end_in_the_sampler_set_up",
                                "tests/fixtures/small.dat",
                                {"-mcmc", "10", "-mcpin", "missing.txt"},
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard output held back is written out before each error message, so that a log of
// both streams keeps them in the order they were printed in.
TEST(ConsoleLog, AnErrorMessageFollowsTheOutputPrintedBeforeIt) {
  shoal_run apart("tests/fixtures/small.dat"), together("tests/fixtures/small.dat");
  ASSERT_EQ(apart.run({"-mcmc", "10", "-mcpin", "missing.txt"}), 1);
  const std::string command = "cd '" + together.directory().string() + "' && '" + SHOAL_EXECUTABLE +
                              "' -mcmc 10 -mcpin missing.txt > log.txt 2>&1 < /dev/null";
  ASSERT_NE(std::system(command.c_str()), -1);
  EXPECT_TRUE(together.read_file("log.txt") == apart.standard_output() + apart.standard_error());
  EXPECT_TRUE(e2e::ends_with(apart.standard_error(), "missing.txt: No such file or directory\n"));
}

// The program with its standard input and output on pipes of the test. Closing its input
// ends any dialogue, so the program never outlives the test.
class piped_dialogue {
 public:
  piped_dialogue(const shoal_run& run, const std::vector<std::string>& arguments) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      for (int end : {input[0], input[1], output[0], output[1]}) close(end);
      exec_shoal(run, arguments);
    }
    // A program that ended early makes a write fail instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }

  ~piped_dialogue() {
    finish();
    if (output_ >= 0) close(output_);
  }

  // Reads until the text has appeared; false when the program ends or waits without it.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (printed_.find(text) == std::string::npos) {
      if (!read_more(output_, printed_, deadline)) return false;
    }
    return true;
  }

  void type(const std::string& text) {
    const ssize_t written = write(input_, text.data(), text.size());
    (void)written;
  }

  // Ends the input, reads the rest and returns the exit code.
  int finish() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (read_more(output_, printed_, deadline)) {
    }
    if (child_ <= 0) return -1;
    const int code = exit_code_of(child_);
    child_ = -1;
    return code;
  }

  const std::string& printed() const { return printed_; }

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string printed_;
};

// The derivative checker ("-dd 1") asks on standard output and waits for each answer on
// standard input. Held back off a terminal, a question without a line end would never show.
TEST(ConsolePrompt, ReachesAPipeBeforeTheProgramWaitsForTheAnswer) {
  shoal_run run("tests/fixtures/small.dat");
  piped_dialogue dialogue(run, {"-dd", "1"});
  ASSERT_TRUE(dialogue.wait_for("  To check all derivatives, enter 0: "));
  dialogue.type("1\n");
  ASSERT_TRUE(dialogue.wait_for("   Enter step size (to quit derivative checker, enter 0): "));
  dialogue.type("0\n");
  EXPECT_EQ(dialogue.finish(), 0);
  EXPECT_TRUE(
      e2e::ends_with(dialogue.printed(),
                     "\n       X           Function     Analytical     Finite Diff;  Index\n"));
}

}  // namespace
