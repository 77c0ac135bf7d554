#!/usr/bin/env bash
# Builds the fuzz targets of the input file readers with clang++ and runs each for the given
# number of seconds (default 600), starting from the committed seed corpus in a scratch
# copy, so that the corpus in the repository changes only by hand. Fails on the first target
# that crashes, breaks a reader's promise, leaks or times out; the input that did it is left
# in build-fuzz/artifacts/.
#   tools/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
  targets=(data_file text_parameters binary_parameters histograms saved_chain hessian_file
    covariance_file adaptive_chain sd_report study_plan task_report)

tools/install-dependencies.sh
CXX=clang++ cmake -S . -B build-fuzz -DSHOAL_FUZZ=ON -DSHOAL_BUILD_TESTS=OFF \
  -DSHOAL_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

# In memory where the machine has it: the readers' files are written for every input, and
# some file systems flush a rewritten file to the disk.
scratch="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
artifacts="$PWD/build-fuzz/artifacts"
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  corpus="$scratch/$target"
  mkdir -p "$corpus" "$scratch/tmp"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "== $target: $seconds s"
  log="$scratch/$target.log"
  status=0
  # The readers' scratch files go to the scratch directory too.
  TMPDIR="$scratch/tmp" "build-fuzz/tests/fuzz/${target}_fuzzer" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/${target}-" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target failed (exit $status); the input is in $artifacts" >&2
    exit "$status"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log"
done
