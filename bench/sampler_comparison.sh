#!/usr/bin/env bash
# The specified sampler (-mcmc) and the adaptive one (-mcmc with -mcadapt) side by side: for
# the example data and the 60-year simulated set, 4 chains of each run by "shoal-study chains"
# on the local engine, 2 at a time, pooled by shoal-report. Per sampler and data set it prints
# draws per second of wall time, the mean acceptance rate of the chains (after burn-in for the
# adaptive one), bulk ESS min / median, bulk ESS per second of wall time, the largest split
# R-hat, and whether the goals (R-hat <= 1.01, bulk ESS >= 400 and ESS/s >= 10 for every
# parameter) are met. The wall time is that of the whole study run (chains and pooled report);
# the base fit is done first and left out.
#
# usage: bench/sampler_comparison.sh SHOAL_STUDY
#        (environment: DRAWS=4800000 draws per chain, SAVE=100, SAMPLERS="specified adaptive",
#        BURN_IN=400000 draws of the adaptive sampler's burn-in, SEEDS="1": one row per seed)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
draws="${DRAWS:-4800000}"
save="${SAVE:-100}"
burn_in="${BURN_IN:-400000}"
read -r -a samplers <<<"${SAMPLERS:-specified adaptive}"
read -r -a seeds <<<"${SEEDS:-1}"
if [ $# -ne 1 ]; then
  echo "usage: $0 SHOAL_STUDY" >&2
  exit 2
fi
study=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

summarize() {  # data-set sampler seed study-directory seconds
  python3 - "$@" "$draws" <<'PY'
import glob, json, statistics, sys
data, sampler, seed, directory, seconds, draws = sys.argv[1:7]
seconds, draws = float(seconds), int(draws)
mcmc = json.load(open(f"{directory}/chains-report.json"))["mcmc"]
ess = sorted(p["ess_bulk"] for p in mcmc["parameters"])
rhat = max(p["rhat"] for p in mcmc["parameters"])
rates = []
for log in sorted(glob.glob(f"{directory}/[0-9]*/stdout.log")):
    last = previous = None
    with open(log) as lines:
        for line in lines:
            if line.startswith("In write empirical covariance matrix"):
                last = previous
            previous = line
    rates.append(float(last))
chains = len(rates)
low, median = ess[0], statistics.median(ess)
met = rhat <= 1.01 and low >= 400 and low / seconds >= 10
print(f"| {data} | {sampler} | {seed} | {chains * draws / seconds:,.0f} | {statistics.mean(rates):.3f} "
      f"| {low:.1f} / {median:.0f} | {low / seconds:.2f} / {median / seconds:.1f} | {rhat:.3f} "
      f"| {'goals met' if met else 'not converged' if rhat > 1.01 else 'goals not met'} |")
PY
}

echo "$draws draws per chain ($burn_in of them burn-in for the adaptive sampler), every $save-th saved"
echo
echo "| data | sampler | seed | draws/s | acceptance | bulk ESS min / median | bulk ESS/s min / median | max split R-hat | verdict |"
echo "|---|---|---|---|---|---|---|---|---|"
for data in "$here/../examples/shoal.dat" "$here/data/sixty_years.dat"; do
  name=$(basename "$data" .dat)
  out="$scratch/$name"
  "$study" chains --data "$data" --out "$out" --chains 1 --draws 10 --save 1 >/dev/null
  for sampler in "${samplers[@]}"; do
    for seed in "${seeds[@]}"; do
      rm -rf "$out/chains"
      burn_in_option=()
      [ "$sampler" = adaptive ] && burn_in_option=(--burn-in "$burn_in")
      start=$(date +%s.%N)
      "$study" chains --data "$data" --out "$out" --chains 4 --jobs 2 --draws "$draws" \
        --save "$save" --seed "$seed" --sampler "$sampler" "${burn_in_option[@]}" \
        >"$scratch/study.log" 2>&1
      end=$(date +%s.%N)
      summarize "$name" "$sampler" "$seed" "$out/chains" "$(echo "$end - $start" | bc)"
    done
  done
done
