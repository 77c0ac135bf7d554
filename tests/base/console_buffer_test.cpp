#include "base/console_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class action {
  print,             // text through operator<<
  put,               // the first character of text through put
  end_line,          // std::endl
  flush,             // std::flush
  wait,              // the clock moves on by milliseconds
  write_out,         // console_buffer::write_out
  signal_write_out,  // console_buffer::write_out_from_signal_handler
  destroy,           // the buffer ends
};

struct step {
  action what;
  const char* text;
  int milliseconds;
  // All that has reached the descriptor once the step is done.
  const char* written;
};

step print(const char* text, const char* written) {
  return {action::print, text, 0, written};
}
step put(const char* text, const char* written) {
  return {action::put, text, 0, written};
}
step end_line(const char* written) {
  return {action::end_line, "", 0, written};
}
step flush(const char* written) {
  return {action::flush, "", 0, written};
}
step wait(int milliseconds) {
  return {action::wait, "", milliseconds, nullptr};
}
step write_out(const char* written) {
  return {action::write_out, "", 0, written};
}
step signal_write_out(const char* written) {
  return {action::signal_write_out, "", 0, written};
}
step destroy(const char* written) {
  return {action::destroy, "", 0, written};
}

struct policy_case {
  const char* name;
  bool line_by_line;
  std::size_t capacity;
  std::vector<step> steps;
};

void PrintTo(const policy_case& c, std::ostream* os) {
  *os << c.name;
}

const policy_case policy_cases[] = {
    {"off_a_terminal_lines_wait_for_a_fifth_of_a_second",
     false,
     64,
     {print("a\n", ""), wait(199), print("b\n", ""), wait(1), print("c", ""),
      print("\n", "a\nb\nc\n"), print("d\n", "a\nb\nc\n"), wait(200), put("\n", "a\nb\nc\nd\n\n")}},
    {"off_a_terminal_the_time_counts_only_when_a_line_ends",
     false,
     64,
     {wait(500), print("no line end", ""), print(" yet", ""),
      print(" now\n", "no line end yet now\n")}},
    {"off_a_terminal_a_line_end_anywhere_in_a_write_counts",
     false,
     64,
     {wait(200), print("a\nb", "a\nb"), wait(200), print("\nc\nd", "a\nb\nc\nd"), wait(200),
      print("e", "a\nb\nc\nd"), print("\n", "a\nb\nc\nde\n")}},
    {"off_a_terminal_a_stream_flush_is_a_line_end_not_a_write_out",
     false,
     64,
     {print("x", ""), end_line(""), print("y", ""), wait(300), flush(""), end_line("x\ny\n")}},
    {"a_full_buffer_is_written_out_whole_before_it_takes_more",
     false,
     4,
     {print("abcdef", "abcd"), print("gh", "abcd"), put("i", "abcdefgh"), destroy("abcdefghi")}},
    {"write_out_forces_the_held_bytes_out",
     false,
     64,
     {print("prompt: ", ""), write_out("prompt: "), print("answer\n", "prompt: "),
      destroy("prompt: answer\n")}},
    {"a_signal_handler_writes_out_what_is_held_and_nothing_twice",
     false,
     64,
     {print("a\nb", ""), signal_write_out("a\nb"), print("c\n", "a\nb"),
      signal_write_out("a\nbc\n"), print("d", "a\nbc\n"), write_out("a\nbc\nd"),
      signal_write_out("a\nbc\nd")}},
    {"line_by_line_every_line_end_writes_out",
     true,
     64,
     {print("a", ""), print("b\nc", "ab\nc"), put("d", "ab\nc"), put("\n", "ab\ncd\n"),
      print("e", "ab\ncd\n"), end_line("ab\ncd\ne\n")}},
    {"line_by_line_a_stream_flush_writes_out_the_unfinished_line",
     true,
     64,
     {print("Enter: ", ""), flush("Enter: ")}},
};

class console_buffer_policy : public ::testing::TestWithParam<policy_case> {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
    ASSERT_EQ(fcntl(read_end_, F_SETFL, O_NONBLOCK), 0);
  }

  void TearDown() override {
    buffer_.reset();
    close(read_end_);
    close(write_end_);
  }

  // Everything that has reached the pipe so far.
  const std::string& written() {
    char chunk[256];
    ssize_t count;
    while ((count = read(read_end_, chunk, sizeof chunk)) > 0) {
      written_.append(chunk, static_cast<std::size_t>(count));
    }
    return written_;
  }

  void run(const step& s, std::ostream& out) {
    switch (s.what) {
      case action::print:
        out << s.text;
        break;
      case action::put:
        out.put(s.text[0]);
        break;
      case action::end_line:
        out << std::endl;
        break;
      case action::flush:
        out << std::flush;
        break;
      case action::wait:
        now_ += std::chrono::milliseconds(s.milliseconds);
        break;
      case action::write_out:
        buffer_->write_out();
        break;
      case action::signal_write_out:
        buffer_->write_out_from_signal_handler();
        break;
      case action::destroy:
        buffer_.reset();
        break;
    }
  }

  int read_end_ = -1;
  int write_end_ = -1;
  console_buffer::clock::time_point now_{};
  std::unique_ptr<console_buffer> buffer_;
  std::string written_;
};

TEST_P(console_buffer_policy, WritesOutWhenThePolicySays) {
  const policy_case& c = GetParam();
  buffer_ = std::make_unique<console_buffer>(
      write_end_, c.line_by_line, [this] { return now_; }, c.capacity);
  std::ostream out(buffer_.get());
  std::string expected;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const step& s = c.steps[i];
    run(s, out);
    if (s.written != nullptr) expected = s.written;
    EXPECT_EQ(written(), expected) << "after step " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, console_buffer_policy, ::testing::ValuesIn(policy_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
