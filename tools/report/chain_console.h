#pragma once

#include <filesystem>
#include <optional>

// Where a chain's console lines are kept when shoal-study ran it: the task's standard output.
inline constexpr const char* chain_console_log = "stdout.log";

// The acceptance rate the sampler last printed in the console log ("mcmc sim N  acceptance
// rate A R": A, the share of the N kept draws accepted so far), read from the log's last
// 64 KiB, where a long chain's log keeps its end. None when the file is missing or holds no
// such line.
std::optional<double> acceptance_rate_from_console(const std::filesystem::path& log);
