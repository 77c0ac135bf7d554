#include "tools/study/chain_progress.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

bool is_rate(double value) {
  return std::isfinite(value) && value >= 0 && value <= 1;
}

}  // namespace

std::optional<chain_progress> parse_chain_progress(std::string_view view) {
  const std::string line(view);
  long draw = 0;
  double overall = 0, recent = 0;
  if (line.rfind(" adaptive burn-in ", 0) == 0 &&
      std::sscanf(line.c_str(), " adaptive burn-in %ld acceptance rate %lf %lf", &draw, &overall,
                  &recent) == 3 &&
      draw >= 0 && is_rate(overall)) {
    return chain_progress{draw, true, overall};
  }
  if (line.rfind(" mcmc sim ", 0) == 0 &&
      std::sscanf(line.c_str(), " mcmc sim %ld acceptance rate %lf %lf", &draw, &overall,
                  &recent) == 3 &&
      draw >= 1 && is_rate(overall)) {
    return chain_progress{draw - 1, false, overall};
  }
  return std::nullopt;
}

std::optional<chain_progress> read_chain_progress(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return parse_chain_progress(line);
}

progress_tap::progress_tap(std::filesystem::path file, std::chrono::milliseconds interval)
    : file_(std::move(file)), interval_(interval) {}

void progress_tap::append(std::string_view bytes) {
  for (char c : bytes) {
    if (c != '\n') {
      // A progress line is short; a long one is none, and need not be held.
      if (line_.size() < 200) line_ += c;
      continue;
    }
    if (parse_chain_progress(line_)) {
      last_ = line_;
      unwritten_ = true;
    }
    line_.clear();
  }
  if (unwritten_ && std::chrono::steady_clock::now() - written_at_ >= interval_) write_last();
}

void progress_tap::finish() {
  if (unwritten_) write_last();
}

void progress_tap::write_last() {
  // Progress only: a file that cannot be written leaves the display without it.
  const std::filesystem::path partial = file_.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << last_ << '\n';
    if (!out) return;
  }
  std::error_code ignored;
  std::filesystem::rename(partial, file_, ignored);
  unwritten_ = false;
  written_at_ = std::chrono::steady_clock::now();
}
