#!/usr/bin/env bash
# Chains run as a user would: "shoal-study chains --chains 4 --sampler adaptive
# --until-converged" (target exp(-NLL), the default), each study pinned to 2 cores of its own
# with taskset, for each seed on four data sets:
#   well_determined  shoal-simulate --noise 0.02 --years 50 --seed SIM_SEED
#   shoal            the bundled example, examples/shoal.dat
#   sixty_years      bench/data/sixty_years.dat
#   shoal_gb_off     the example with the GB saturating interaction fixed, by
#                    "shoal-study chains --ctl off.ctl": log_c_fb_GB, log_d_fb_GB,
#                    log_alpha_fb_GB and log_alpha_fp_GB fixed at -15.995, their lines'
#                    bounds [-16, -15.99] moving their start values there
#
# Up to PARALLEL studies run at once, each on 2 cores of CORES. One row per pair: draws per
# chain, rounds, wall time of the whole study run (base fit, every round and every report),
# the chains' own seconds in all rounds (summary.seconds of study.json, without the pooled
# reports that judge each round), the last round's least bulk and tail ESS and largest split
# R-hat, least bulk ESS per wall second over all rounds, the least bulk ESS after each round,
# whether the study's verdict is true (converged: every goal met; not converged: the cap
# reached and the slowest parameters named) and the verdict itself.
# A study still running at DEADLINE is stopped (as by Ctrl-C) and reported as unfinished.
#
# usage: bench/converged_chains.sh BUILD_DIR RESULTS_DIR
#        (environment: SEEDS="1 2 3 4 5 6 7", DRAWS=1000000 draws per chain in round 1,
#        BURN_IN=400000, SAVE=100, MAX_DRAWS=16000000, SIM_SEED=1, PARALLEL=6,
#        CORES="0-11" (2 per study), DEADLINE: a time for date -d, e.g. 18:45,
#        DATA_SETS="well_determined shoal_gb_off sixty_years shoal")
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR RESULTS_DIR" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
build=$(realpath "$1")
results=$(realpath -m "$2")
export DRAWS="${DRAWS:-1000000}" BURN_IN="${BURN_IN:-400000}" SAVE="${SAVE:-100}"
export MAX_DRAWS="${MAX_DRAWS:-16000000}"
seeds="${SEEDS:-1 2 3 4 5 6 7}"
sim_seed="${SIM_SEED:-1}"
parallel="${PARALLEL:-6}"
read -r -a cores < <(python3 -c '
import sys
cores = []
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    cores += range(int(low), int(high or low) + 1)
print(*cores)' "${CORES:-0-11}")
if [ $((${#cores[@]} / 2)) -lt "$parallel" ]; then
  echo "$0: CORES holds ${#cores[@]} cores, too few for $parallel studies of 2" >&2
  exit 2
fi
export DEADLINE_EPOCH=
[ -n "${DEADLINE:-}" ] && DEADLINE_EPOCH=$(date -d "$DEADLINE" +%s)
export CORE_LIST="${cores[*]}" RESULTS="$results"

mkdir -p "$results/data" "$results/slots" "$results/rows"
data="$results/data"
"$build/tools/shoal-simulate" --noise 0.02 --years 50 --seed "$sim_seed" \
  --output "$data/well_determined.dat"
cp "$here/../examples/shoal.dat" "$data/shoal.dat"
cp "$here/data/sixty_years.dat" "$data/sixty_years.dat"
cp "$data/shoal.dat" "$data/shoal_gb_off.dat"

# The interaction-free set's control file.
printf '%s -1 -16 -15.99\n' log_c_fb_GB log_d_fb_GB log_alpha_fb_GB log_alpha_fp_GB \
  >"$data/off.ctl"
export STUDY="$build/tools/shoal-study"

run_pair() {  # data-set seed
  local name=$1 seed=$2 slot fd
  for slot in $(seq 0 $(($(wc -w <<<"$CORE_LIST") / 2 - 1))); do
    exec {fd}>"$RESULTS/slots/$slot"
    if flock -n "$fd"; then break; fi
    exec {fd}>&-
  done
  local -a list
  read -r -a list <<<"$CORE_LIST"
  local pin="${list[$((2 * slot))]},${list[$((2 * slot + 1))]}"
  local control=()
  [ "$name" = shoal_gb_off ] && control=(--ctl "$RESULTS/data/off.ctl")
  local out="$RESULTS/$name-seed$seed"
  rm -rf "$out"
  mkdir -p "$out"
  local limit=()
  if [ -n "$DEADLINE_EPOCH" ]; then
    local left=$((DEADLINE_EPOCH - $(date +%s)))
    limit=(timeout --signal=INT --kill-after=30 $((left > 1 ? left : 1)))
  fi
  local start end code=0
  start=$(date +%s.%N)
  "${limit[@]}" taskset -c "$pin" "$STUDY" chains --data "$RESULTS/data/$name.dat" --out "$out" \
    --chains 4 --sampler adaptive --until-converged --draws "$DRAWS" --burn-in "$BURN_IN" \
    --save "$SAVE" --max-draws "$MAX_DRAWS" --seed "$seed" "${control[@]}" >"$out/study.log" 2>&1 || code=$?
  end=$(date +%s.%N)
  echo "$name $seed $code $(echo "$end - $start" | bc) $pin" >"$RESULTS/rows/$name-$seed"
}
export -f run_pair

for seed in $seeds; do
  for name in ${DATA_SETS:-well_determined shoal_gb_off sixty_years shoal}; do echo "$name $seed"; done
done | xargs -P "$parallel" -n 2 bash -c 'run_pair "$@"' _

python3 - "$results" <<'PY'
import glob, json, os, statistics, sys
results = sys.argv[1]
cap = int(os.environ["MAX_DRAWS"])
order = ["well_determined", "shoal_gb_off", "sixty_years", "shoal"]
rows = []
for row in glob.glob(f"{results}/rows/*"):
    name, seed, code, wall, pin = open(row).read().split()
    rows.append((order.index(name), int(seed), name, int(code), float(wall)))
print("| data | seed | exit | draws per chain | rounds | wall s | chains s | least bulk ESS | least tail ESS "
      "| max R-hat | bulk ESS/s | least bulk ESS by round | verdict true | verdict |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
for _, seed, name, code, wall in sorted(rows):
    try:
        summary = json.load(open(f"{results}/{name}-seed{seed}/chains/study.json"))["summary"]
    except (OSError, KeyError, ValueError):
        print(f"| {name} | {seed} | {code} | | | {wall:.0f} | | | | | | | no | no study.json |")
        continue
    rounds = summary.get("rounds", [])
    last = rounds[-1] if rounds else {}
    draws = summary.get("draws_per_chain", 0)
    bulk, tail, rhat = last.get("min_ess_bulk"), last.get("min_ess_tail"), last.get("max_rhat")
    converged = summary.get("converged", False)
    slowest = [p["name"] for p in summary.get("slowest_parameters", [])]
    conclusion = summary.get("conclusion", "")
    if conclusion.startswith("unfinished"):
        true = "unfinished"
    elif converged:
        true = "yes" if rhat <= summary["goals"]["max_rhat"] and min(bulk, tail) >= summary["goals"]["min_ess"] else "NO"
    else:
        true = "yes" if draws == cap and slowest and conclusion.startswith("not converged") else "NO"
    verdict = conclusion if converged else f"{conclusion.split(':')[0]}; slowest: {', '.join(slowest[:3])}"
    number = lambda v, f: "" if v is None else format(v, f)
    by_round = ", ".join(number(r["min_ess_bulk"], ".0f") for r in rounds)
    print(f"| {name} | {seed} | {code} | {draws} | {len(rounds)} | {wall:.0f} | {summary.get('seconds', 0):.0f} | {number(bulk, '.0f')} "
          f"| {number(tail, '.0f')} | {number(rhat, '.3f')} | {number(None if bulk is None else bulk / wall, '.2f')} "
          f"| {by_round} | {true} | {verdict} |")
PY
