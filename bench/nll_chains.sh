#!/usr/bin/env bash
# 4 adaptive chains of exp(-NLL) (-mcadapt -mcnll) run by hand, 2 at a time, pooled by
# shoal-report: one row per seed with the least bulk and tail ESS and their parameters, the
# largest split R-hat and its parameter, the least bulk ESS per second and the wall time of
# the chains and the report.
# Chain k of seed S runs with -mcseed S+k-1, as shoal-study's chains do. The chains' console
# goes to /dev/null; the base fit is made once per data set and left out of the time.
#
# usage: bench/nll_chains.sh SHOAL SHOAL_REPORT DATA_FILE
#        (environment: DRAWS=2000000, BURN_IN=400000, SAVE=100, SEEDS="1 2 3")
set -euo pipefail

draws="${DRAWS:-2000000}"
burn_in="${BURN_IN:-400000}"
save="${SAVE:-100}"
read -r -a seeds <<<"${SEEDS:-1 2 3}"
if [ $# -ne 3 ]; then
  echo "usage: $0 SHOAL SHOAL_REPORT DATA_FILE" >&2
  exit 2
fi
shoal=$(realpath "$1")
report=$(realpath "$2")
data=$(realpath "$3")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/base"
cp "$data" "$scratch/base/shoal.dat"
(cd "$scratch/base" && "$shoal" >/dev/null 2>&1)

run_chain() {  # directory seed
  mkdir "$1"
  cp "$scratch/base/"* "$1/"
  cp "$1/shoal.bar" "$1/shoal.bin"
  (cd "$1" && "$shoal" -noest -mcmc "$draws" -mcadapt "$burn_in" -mcnll -mcsave "$save" \
    -mcseed "$2" >/dev/null 2>"$1/stderr.log")
}

for seed in "${seeds[@]}"; do
  out="$scratch/seed$seed"
  mkdir "$out"
  start=$(date +%s.%N)
  for pair in 0 2; do
    run_chain "$out/$((pair + 1))" $((seed + pair)) &
    run_chain "$out/$((pair + 2))" $((seed + pair + 1)) &
    wait
  done
  "$report" --out "$out/pooled" "$out/1" "$out/2" "$out/3" "$out/4" >/dev/null 2>&1
  end=$(date +%s.%N)
  python3 - "$(basename "$data" .dat)" "$seed" "$out" "$(echo "$end - $start" | bc)" <<'PY'
import json, sys
data, seed, directory, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
mcmc = json.load(open(f"{directory}/pooled.json"))["mcmc"]
low = min(mcmc["parameters"], key=lambda p: p["ess_bulk"])
tail = min(mcmc["parameters"], key=lambda p: p["ess_tail"])
rhat = max(mcmc["parameters"], key=lambda p: p["rhat"])
print(f"| {data} | {seed} | {low['ess_bulk']:.1f} ({low['name']}) | {tail['ess_tail']:.1f} ({tail['name']}) "
      f"| {rhat['rhat']:.3f} ({rhat['name']}) | {low['ess_bulk'] / seconds:.2f} | {seconds:.1f} |",
      flush=True)
PY
done
