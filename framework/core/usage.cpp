#include "framework/core/usage.h"

#include "base/hooks.h"

namespace {

struct usage_row {
  const char* option;
  const char* description;
};

// Quoted as the program has always printed them, spelling included.
constexpr usage_row usage_rows[] = {
    {"-ainp NAME", "change default ascii input parameter file name to NAME"},
    {"-binp NAME", "change default binary input parameter file name to NAME"},
    {"-est", "only do the parameter estimation"},
    {"-noest", "do not do the parameter estimation (optimization) "},
    {"-ind NAME", "change default input data file name to NAME"},
    {"-lmn N", "use limited memory quasi newton -- keep N steps"},
    {"-dd N", "check derivatives after n function evaluations"},
    {"-lprof", "perform profile likelihood calculations"},
    {"-maxph N", "increase the maximum phase number to N"},
    {"-mcdiag", "use diagonal covariance matrix for mcmc with diagonal values 1"},
    {"-mcmc [N]", "perform markov chain monte carlo with N simulations"},
    {"-mcmult N", "multiplier N for mcmc default"},
    {"-mcr", "resume previous mcmc"},
    {"-mcnoscale", "don't rescale step size for mcmc depending on acceptance rate"},
    {"-nosdmcmc", "turn off mcmc histogram calcs to make mcsave run faster"},
    {"-mcgrope N", "use probing strategy for mcmc with factor N"},
    {"-mcseed N", "seed for random number generator for markov chain monte carlo"},
    {"-mccale N", "rescale step size for first N evaluations"},
    {"-mcsave N", "save the parameters for every N'th simulation"},
    {"-mceval", "Go throught the saved mcmc values from a previous mcsave"},
    {"-crit N", "set gradient magnitude convergence criterion to N"},
    {"-iprint N", "print out function minimizer report every N iterations"},
    {"-maxfn N", "set maximum number opf function eval's to N"},
    {"-rs", "if function minmimizer can't make progress rescale and try again"},
    {"-nox", "don't show vector and gradient values in function minimizer screen report"},
    {"-phase N", "start minimization in phase N"},
    {"-simplex", "use simplex algorithm for minimization (new test version)"},
    {"-nohess", "don't do hessian or delta method for std dev"},
    {"-sdonly", "do delta method for std dev estimates without redoing hessian"},
    {"-ams N", "set arrmblsize to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-cbs N", "set CMPDIF_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-gbs N", "set GRADSTACK_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)"},
    {"-? or -help", "this message"},
};

}  // namespace

void print_usage(const adstring& name) {
  print_formatted(" Zorvik version 5.0.1\n");
  print_formatted(" USAGE--%s options\n", name.c_str());
  print_formatted(" where an option consists of -option_tag followed by arguments if necessary\n");
  for (const usage_row& row : usage_rows)
    print_formatted(" %-16s%s\n", row.option, row.description);
}
