#include "tools/study/progress_display.h"

#include <cmath>

namespace {

// Off a terminal, a line of the running tasks' work at most this often.
constexpr std::chrono::seconds line_interval(5);

std::string work_text(const std::string& task, const task_work& work) {
  std::string text = task + " " + std::to_string(work.done) + "/" + std::to_string(work.total);
  if (work.acceptance_rate) {
    char rate[32];
    std::snprintf(rate, sizeof rate, " acceptance %.3f", *work.acceptance_rate);
    text += rate;
  }
  return text;
}

}  // namespace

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

void progress_display::count_work(const std::map<std::string, long>& work) {
  work_ = work;
  total_work_ = 0;
  for (const auto& [task, total] : work_) total_work_ += total;
  if (on_terminal_) draw_bar();
}

long progress_display::work_done() const {
  long done = finished_work_;
  for (const auto& [task, work] : running_) done += work.done;
  return done;
}

void progress_display::task_finished(const std::string& task, bool failed) {
  ++done_;
  if (failed) ++failed_;
  const auto work = work_.find(task);
  if (work != work_.end()) finished_work_ += work->second;
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->first == task) {
      running_.erase(it);
      break;
    }
  }
  if (on_terminal_) {
    draw_bar();
    return;
  }
  std::fprintf(out_, "%s %s (%d/%d done, %d failed)\n", task.c_str(), failed ? "failed" : "done",
               done_, total_, failed_);
  std::fflush(out_);
}

void progress_display::show_running(const std::vector<std::pair<std::string, task_work>>& running) {
  running_ = running;
  if (on_terminal_) {
    draw_bar();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (running_.empty() || now - last_line_ < line_interval) return;
  last_line_ = now;
  std::string line =
      total_work_ > 0 ? std::to_string(work_done()) + "/" + std::to_string(total_work_) + " draws:"
                      : std::string("running:");
  for (std::size_t i = 0; i < running_.size(); ++i) {
    line += (i == 0 ? " " : ", ") + work_text(running_[i].first, running_[i].second);
  }
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void progress_display::finish() {
  if (on_terminal_) std::fputc('\n', out_);
  std::fflush(out_);
}

void progress_display::draw_bar() {
  constexpr int width = 30;
  const long done = total_work_ > 0 ? work_done() : done_;
  const long total = total_work_ > 0 ? total_work_ : total_;
  const int filled = total > 0 ? static_cast<int>(std::min(done, total) * width / total) : width;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string eta =
      done > 0 ? clock_text(elapsed / static_cast<double>(done) * static_cast<double>(total - done))
               : std::string("--:--");
  // Back to the bar's line, and the lines of the running tasks below it cleared.
  for (int line = 1; line < lines_drawn_; ++line) std::fputs("\033[A", out_);
  std::fputs(lines_drawn_ > 1 ? "\r\033[J" : "\r", out_);
  std::fprintf(out_, "[%s%s] %d/%d  failed %d", std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), done_, total_, failed_);
  if (total_work_ > 0) std::fprintf(out_, "  draws %ld/%ld", done, total_work_);
  std::fprintf(out_, "  ETA %s ", eta.c_str());
  for (const auto& [task, work] : running_) {
    std::fprintf(out_, "\n  %s", work_text(task, work).c_str());
  }
  lines_drawn_ = 1 + static_cast<int>(running_.size());
  std::fflush(out_);
}
