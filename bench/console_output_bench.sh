#!/usr/bin/env bash
# What a run costs with standard output sent to a file, for each shoal program given (say the
# build before a change and the one after it):
#  - per MCMC draw on the example data: the difference between a chain of LONG_CHAIN draws
#    and one of SHORT_CHAIN draws, divided by the difference in draws, so that the
#    estimation and the uncertainty stages before the chain cancel out;
#  - a default run on the 60-year data set of bench/data.
# Each time is the least of REPEATS runs, wall and processor time apart. The objective's
# own cost per evaluation, to compare a draw with, is BM_mcmc_objective of bench/mcmc_bench.
#
# usage: bench/console_output_bench.sh SHOAL [SHOAL ...]
#        (environment: REPEATS=5 SHORT_CHAIN=2000 LONG_CHAIN=20000)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repeats="${REPEATS:-5}"
short_chain="${SHORT_CHAIN:-2000}"
long_chain="${LONG_CHAIN:-20000}"
example_data="$here/../examples/shoal.dat"
sixty_years="$here/data/sixty_years.dat"

if [ $# -eq 0 ]; then
  echo "usage: $0 SHOAL [SHOAL ...]" >&2
  exit 2
fi

# The least wall time and the least processor time (user and system) in milliseconds, as
# "WALL CPU", of the program run on the data with the arguments in a scratch directory,
# standard output to a file there. The processor time is the steadier of the two on a
# machine shared with other work.
least_times() {
  local program="$1" data="$2"
  shift 2
  local directory wall cpu user system best_wall="" best_cpu=""
  directory="$(mktemp -d)"
  cp "$data" "$directory/shoal.dat"
  for ((run = 0; run < repeats; run++)); do
    if ! { time (cd "$directory" && "$program" "$@" > console.txt 2> errors.txt < /dev/null); } \
      2> "$directory/times.txt"; then
      echo "$program $* failed:" >&2
      cat "$directory/errors.txt" >&2
      rm -rf "$directory"
      exit 1
    fi
    read -r wall user system < "$directory/times.txt"
    wall="${wall/./}" user="${user/./}" system="${system/./}"
    wall=$((10#$wall)) cpu=$((10#$user + 10#$system))
    if [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; then best_wall="$wall"; fi
    if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu="$cpu"; fi
  done
  rm -rf "$directory"
  echo "$best_wall $best_cpu"
}

TIMEFORMAT='%3R %3U %3S'
for program in "$@"; do
  program="$(realpath "$program")"
  read -r short_wall short_cpu < <(least_times "$program" "$example_data" -mcmc "$short_chain" -mcseed 5)
  read -r long_wall long_cpu < <(least_times "$program" "$example_data" -mcmc "$long_chain" -mcseed 5)
  read -r default_wall default_cpu < <(least_times "$program" "$sixty_years")
  echo "$program"
  awk -v draws="$((long_chain - short_chain))" -v repeats="$repeats" \
    -v short_wall="$short_wall" -v short_cpu="$short_cpu" -v long_wall="$long_wall" \
    -v long_cpu="$long_cpu" -v default_wall="$default_wall" -v default_cpu="$default_cpu" '
    BEGIN {
      printf "  per draw of -mcmc, standard output to a file: %.2f us wall, %.2f us processor\n",
        (long_wall - short_wall) * 1000 / draws, (long_cpu - short_cpu) * 1000 / draws
      printf "  default run on 60 years, standard output to a file: %.3f s wall, %.3f s processor\n",
        default_wall / 1000, default_cpu / 1000
      printf "  (least of %d runs each)\n", repeats
    }'
done
