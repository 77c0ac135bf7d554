#include "tools/study/progress_display.h"

#include <cmath>

std::string clock_text(double seconds) {
  const long total = std::lround(std::max(seconds, 0.0));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

progress_display::progress_display(int total, bool on_terminal, std::FILE* out)
    : total_(total), on_terminal_(on_terminal), out_(out) {
  if (on_terminal_) draw_bar();
}

void progress_display::task_finished(const std::string& task, bool failed) {
  ++done_;
  if (failed) ++failed_;
  if (on_terminal_) {
    draw_bar();
    return;
  }
  std::fprintf(out_, "%s %s (%d/%d done, %d failed)\n", task.c_str(), failed ? "failed" : "done",
               done_, total_, failed_);
  std::fflush(out_);
}

void progress_display::finish() {
  if (on_terminal_) std::fputc('\n', out_);
  std::fflush(out_);
}

void progress_display::draw_bar() {
  constexpr int width = 30;
  const int filled = total_ > 0 ? done_ * width / total_ : width;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string eta =
      done_ > 0 ? clock_text(elapsed / done_ * (total_ - done_)) : std::string("--:--");
  std::fprintf(out_, "\r[%s%s] %d/%d  failed %d  ETA %s ", std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), done_, total_, failed_, eta.c_str());
  std::fflush(out_);
}
