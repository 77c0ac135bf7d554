#include "tools/report/mcmc_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A reason names the worst few; a list of thirty names hides which matter.
constexpr std::size_t max_listed = 6;

std::string number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "name (value), ..." of the parameters that miss a goal, the worst first.
std::string listed(std::vector<std::pair<double, std::string>> misses, bool largest_first,
                   const char* format) {
  std::sort(misses.begin(), misses.end(), [&](const auto& a, const auto& b) {
    return largest_first ? a.first > b.first : a.first < b.first;
  });
  std::string text;
  const std::size_t shown = std::min(misses.size(), max_listed);
  for (std::size_t k = 0; k < shown; ++k)
    text += (k == 0 ? "" : ", ") + misses[k].second + " (" + number(misses[k].first, format) + ")";
  if (misses.size() > shown) text += " and " + std::to_string(misses.size() - shown) + " more";
  return text;
}

}  // namespace

convergence_verdict judge_chains(const std::vector<named_diagnosis>& parameters, int chains,
                                 const mcmc_goals& goals) {
  std::vector<std::pair<double, std::string>> high_rhat, low_bulk, low_tail;
  std::vector<std::string> undiagnosed;
  for (const named_diagnosis& p : parameters) {
    const chain_diagnosis& d = p.diagnosis;
    if (!std::isfinite(d.rhat) || !std::isfinite(d.ess_bulk) || !std::isfinite(d.ess_tail)) {
      undiagnosed.push_back(p.name);
      continue;
    }
    if (d.rhat > goals.max_rhat) high_rhat.emplace_back(d.rhat, p.name);
    if (d.ess_bulk < goals.min_ess) low_bulk.emplace_back(d.ess_bulk, p.name);
    if (d.ess_tail < goals.min_ess) low_tail.emplace_back(d.ess_tail, p.name);
  }
  convergence_verdict verdict;
  const std::string goal_ess = number(goals.min_ess, "%g");
  if (!high_rhat.empty()) {
    verdict.reasons.push_back("R-hat above " + number(goals.max_rhat, "%g") + ": " +
                              listed(high_rhat, true, "%.3f"));
  }
  if (!low_bulk.empty())
    verdict.reasons.push_back("bulk ESS below " + goal_ess + ": " +
                              listed(low_bulk, false, "%.0f"));
  if (!low_tail.empty())
    verdict.reasons.push_back("tail ESS below " + goal_ess + ": " +
                              listed(low_tail, false, "%.0f"));
  if (!undiagnosed.empty()) {
    std::string names;
    for (const std::string& name : undiagnosed) names += (names.empty() ? "" : ", ") + name;
    verdict.reasons.push_back("no ESS or R-hat (too few draws that are not all equal): " + names);
  }
  const bool failed = !verdict.reasons.empty();
  if (chains < goals.min_chains) {
    verdict.reasons.push_back(std::to_string(chains) + (chains == 1 ? " chain" : " chains") +
                              ", fewer than " + std::to_string(goals.min_chains) +
                              ": R-hat cannot show that the chains agree");
  }
  verdict.verdict = failed                     ? "not-converged"
                    : !verdict.reasons.empty() ? "converged-with-warnings"
                                               : "converged";
  return verdict;
}
