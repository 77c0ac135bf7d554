#pragma once

#include <string>
#include <vector>

#include "tools/report/chain_diagnostics.h"
#include "tools/report/convergence_verdict.h"

// What the chains must reach before their draws describe the posterior (Vehtari et al. 2021):
// R-hat at most max_rhat and both ESS at least min_ess for every parameter, from at least
// min_chains chains, fewer of which cannot show that they found the same distribution.
struct mcmc_goals {
  double max_rhat = 1.01;
  double min_ess = 400;
  int min_chains = 4;
};

struct named_diagnosis {
  std::string name;
  chain_diagnosis diagnosis;
};

// "not-converged" when a parameter misses the R-hat or ESS goal, or has no diagnostics (too
// few draws); "converged-with-warnings" when only the chain count is short; else
// "converged". The reasons name the parameters, the worst six first, and count the rest.
convergence_verdict judge_chains(const std::vector<named_diagnosis>& parameters, int chains,
                                 const mcmc_goals& goals = {});
