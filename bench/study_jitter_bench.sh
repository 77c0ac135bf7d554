#!/usr/bin/env bash
# Wall time and fits per second of a jitter study of the example data on the local engine:
# FITS refits (each a "shoal -est" and a shoal-report) with JOBS at once. The base fit is done
# first and left out of the time, so that the figure is the pool's own throughput. The load
# average before and after, and the processor time of the study and every process under it,
# are printed beside it, since on a shared machine the wall time says more about the others.
#
# usage: bench/study_jitter_bench.sh SHOAL_STUDY   (environment: FITS=100 JOBS=2 SPREAD=0.2)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
fits="${FITS:-100}"
jobs="${JOBS:-2}"
spread="${SPREAD:-0.2}"
if [ $# -ne 1 ]; then
  echo "usage: $0 SHOAL_STUDY" >&2
  exit 2
fi
study=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
data="$here/../examples/shoal.dat"

"$study" jitter --data "$data" --out "$scratch/out" --fits 1 --jobs 1 >/dev/null
rm -rf "$scratch/out/jitter"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
TIMEFORMAT='%U %S'
{ time "$study" jitter --data "$data" --out "$scratch/out" --fits "$fits" --spread "$spread" \
  --jobs "$jobs" >"$scratch/study.log" 2>&1; } 2>"$scratch/cpu"
end=$(date +%s.%N)
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
grep -E '^(Best f|[0-9]+ of [0-9]+ tasks complete)' "$scratch/study.log"
awk -v s="$start" -v e="$end" -v n="$fits" -v j="$jobs" \
  'BEGIN { printf "%d jitter fits, %d at once: %.2f s wall, %.1f fits/s\n", n, j, e - s, n / (e - s) }'
awk '{ printf "processor time of the study and its processes: %.2f s\n", $1 + $2 }' "$scratch/cpu"
