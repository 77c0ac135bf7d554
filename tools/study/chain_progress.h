#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The sampler's progress in a chain's console. Every 200 draws shoal prints
// " adaptive burn-in N  acceptance rate A R  scale S" after N draws of the adaptive burn-in,
// and " mcmc sim N  acceptance rate A R" before the N-th kept draw, A being the share
// accepted so far (of the burn-in, or of the kept draws).
struct chain_progress {
  // Draws done: of the burn-in when burn_in is set, else of the kept draws.
  long draws = 0;
  bool burn_in = false;
  double acceptance_rate = 0;
};

// The progress a console line gives; none for any other line.
std::optional<chain_progress> parse_chain_progress(std::string_view line);

// The progress in a file that holds such a line (what progress_tap keeps); none when it is
// missing or holds none.
std::optional<chain_progress> read_chain_progress(const std::filesystem::path& file);

// Keeps the last progress line of a console passed through it in a file, replaced whole (a
// reader sees the old line or the new one) at most once per interval, and at finish().
class progress_tap {
 public:
  explicit progress_tap(std::filesystem::path file,
                        std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
  void append(std::string_view bytes);
  void finish();

 private:
  void write_last();

  std::filesystem::path file_;
  std::chrono::milliseconds interval_;
  std::string line_;
  std::string last_;
  bool unwritten_ = false;
  std::chrono::steady_clock::time_point written_at_{};
};
