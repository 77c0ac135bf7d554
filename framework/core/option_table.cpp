#include "framework/core/option_table.h"

#include <cstdlib>
#include <cstring>

namespace {

using arg = option_argument;

// Quoted as the program has always printed them, spelling included.
const std::vector<option_entry> listed = {
    {"-ainp", arg::required, "-ainp NAME",
     "change default ascii input parameter file name to NAME"},
    {"-binp", arg::required, "-binp NAME",
     "change default binary input parameter file name to NAME"},
    {"-est", arg::none, "-est", "only do the parameter estimation"},
    {"-noest", arg::none, "-noest", "do not do the parameter estimation (optimization) "},
    {"-ind", arg::required, "-ind NAME", "change default input data file name to NAME"},
    {"-lmn", arg::required, "-lmn N", "use limited memory quasi newton -- keep N steps"},
    {"-dd", arg::required, "-dd N", "check derivatives after n function evaluations"},
    {"-lprof", arg::none, "-lprof", "perform profile likelihood calculations"},
    {"-maxph", arg::required, "-maxph N", "increase the maximum phase number to N"},
    {"-mcdiag", arg::none, "-mcdiag",
     "use diagonal covariance matrix for mcmc with diagonal values 1"},
    {"-mcmc", arg::optional, "-mcmc [N]", "perform markov chain monte carlo with N simulations"},
    {"-mcmult", arg::required, "-mcmult N", "multiplier N for mcmc default"},
    {"-mcr", arg::none, "-mcr", "resume previous mcmc"},
    {"-mcnoscale", arg::none, "-mcnoscale",
     "don't rescale step size for mcmc depending on acceptance rate"},
    {"-nosdmcmc", arg::none, "-nosdmcmc",
     "turn off mcmc histogram calcs to make mcsave run faster"},
    {"-mcgrope", arg::required, "-mcgrope N", "use probing strategy for mcmc with factor N"},
    {"-mcseed", arg::required, "-mcseed N",
     "seed for random number generator for markov chain monte carlo"},
    {"-mccale", arg::required, "-mccale N", "rescale step size for first N evaluations"},
    {"-mcsave", arg::required, "-mcsave N", "save the parameters for every N'th simulation"},
    {"-mceval", arg::none, "-mceval", "Go throught the saved mcmc values from a previous mcsave"},
    {"-crit", arg::required, "-crit N", "set gradient magnitude convergence criterion to N"},
    {"-iprint", arg::required, "-iprint N",
     "print out function minimizer report every N iterations"},
    {"-maxfn", arg::required, "-maxfn N", "set maximum number opf function eval's to N"},
    {"-rs", arg::none, "-rs", "if function minmimizer can't make progress rescale and try again"},
    {"-nox", arg::none, "-nox",
     "don't show vector and gradient values in function minimizer screen report"},
    {"-phase", arg::required, "-phase N", "start minimization in phase N"},
    {"-simplex", arg::none, "-simplex",
     "use simplex algorithm for minimization (new test version)"},
    {"-nohess", arg::none, "-nohess", "don't do hessian or delta method for std dev"},
    {"-sdonly", arg::none, "-sdonly",
     "do delta method for std dev estimates without redoing hessian"},
    {"-ams", arg::required, "-ams N", "set arrmblsize to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-cbs", arg::required, "-cbs N", "set CMPDIF_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-gbs", arg::required, "-gbs N", "set GRADSTACK_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-?", arg::none, "-? or -help", "this message"},
};

const std::vector<option_entry> further = {
    {"-help", arg::none, "-help", "the usage text, as -?"},
    {"--help-all", arg::none, "--help-all", "the usage text and this list of further options"},
    {"-wd", arg::required, "-wd DIR", "keep the files named after the program in DIR"},
    {"-ctl", arg::required, "-ctl FILE",
     "estimate with the phases and bounds of FILE: lines NAME PHASE [LOWER UPPER]"},
    {"-mcadapt", arg::optional, "-mcadapt [N]",
     "with -mcmc: adaptive-covariance chain, the first N draws burn-in (default a third)"},
    {"-mcnll", arg::none, "-mcnll", "with -mcadapt: the chain draws from exp(-NLL), not exp(-f)"},
    {"-mcpin", arg::required, "-mcpin NAME", "start the chain from the parameter file NAME"},
    {"-quiet", arg::none, "-quiet",
     "leave each evaluation's echo and objective summary out of standard output"},
    {"-mcec", arg::none, "-mcec", "proposal covariance from the .ecm file of an earlier chain"},
    {"-mcrb", arg::required, "-mcrb N",
     "proposal from the Hessian with its correlations modified by N"},
    {"-mcscale", arg::optional, "-mcscale [N]",
     "adapt the step size during the first N draws (default 2500)"},
    {"-mcu", arg::none, "-mcu", "bounded uniform proposal steps instead of normal ones"},
    {"-eigvec", arg::none, "-eigvec",
     "write the Hessian's eigenvectors and Cholesky factors to .eva"},
    {"-sob", arg::optional, "-sob [N]", "not used by this model"},
    {"-prsave", arg::none, "-prsave", "not used by this model"},
    {"-gui", arg::none, "-gui", "not used by this program"},
};

bool is_number(const char* text) {
  if (*text == '\0') return false;
  char* end = nullptr;
  std::strtod(text, &end);
  return *end == '\0';
}

}  // namespace

const std::vector<option_entry>& usage_options() {
  return listed;
}

const std::vector<option_entry>& further_options() {
  return further;
}

const option_entry* find_known_option(const char* argument) {
  for (const auto* table : {&listed, &further}) {
    for (const option_entry& entry : *table) {
      if (std::strcmp(entry.tag, argument) == 0) return &entry;
    }
  }
  return nullptr;
}

std::vector<std::string> unknown_options(int argc, char** argv) {
  std::vector<std::string> unknown;
  const option_entry* previous = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const option_entry* known = argument[0] == '-' ? find_known_option(argument) : nullptr;
    const bool meant_as_argument =
        previous != nullptr && previous->argument != option_argument::none && is_number(argument);
    if (argument[0] == '-' && known == nullptr && !meant_as_argument)
      unknown.emplace_back(argument);
    previous = known;
  }
  return unknown;
}
