#include "tools/report/chain_console.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::streamoff tail_bytes = 64 << 10;
constexpr const char* progress_prefix = " mcmc sim ";

}  // namespace

std::optional<double> acceptance_rate_from_console(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(size > tail_bytes ? size - tail_bytes : 0);
  std::optional<double> rate;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(progress_prefix, 0) != 0) continue;
    long draw = 0;
    double overall = 0, recent = 0;
    if (std::sscanf(line.c_str(), " mcmc sim %ld acceptance rate %lf %lf", &draw, &overall,
                    &recent) == 3 &&
        std::isfinite(overall) && overall >= 0 && overall <= 1) {
      rate = overall;
    }
  }
  return rate;
}
