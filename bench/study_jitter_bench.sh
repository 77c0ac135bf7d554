#!/usr/bin/env bash
# Wall time and fits per second of a jitter study of the example data on the local engine:
# FITS refits (each a "shoal -est" and a shoal-report) with JOBS at once. The base fit is done
# first and left out of the time, so that the figure is the pool's own throughput. The load
# average before and after is printed beside it, since the machine may be shared.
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
"$study" jitter --data "$data" --out "$scratch/out" --fits "$fits" --spread "$spread" \
  --jobs "$jobs" >"$scratch/study.log"
end=$(date +%s.%N)
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
grep -E '^(Best f|[0-9]+ of [0-9]+ tasks complete)' "$scratch/study.log"
awk -v s="$start" -v e="$end" -v n="$fits" -v j="$jobs" \
  'BEGIN { printf "%d jitter fits, %d at once: %.2f s wall, %.1f fits/s\n", n, j, e - s, n / (e - s) }'
