#!/usr/bin/env bash
# Builds the fuzz targets of the input file readers in build-fuzz (tools/configure-fuzz-build.sh)
# and runs each for the given number of seconds (default 600), as many at once as there are
# cores, each starting from the committed seed corpus in a scratch copy, so that the corpus in
# the repository changes only by hand. Fails when a target crashes, breaks a reader's promise,
# leaks or times out; the input that did it is left in build-fuzz/artifacts/.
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
tools/configure-fuzz-build.sh >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

# In memory where the machine has it: the readers' files are written for every input, and
# some file systems flush a rewritten file to the disk.
scratch="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
artifacts="$PWD/build-fuzz/artifacts"
mkdir -p "$artifacts"
# One target a core at a time: a libFuzzer process uses one core, and on two cores the targets
# in turn would double the CI's fuzzing time.
parallel="$(nproc)"
fuzz_target() {
  local target="$1" corpus="$scratch/$1" status=0
  mkdir -p "$corpus" "$scratch/tmp-$target"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  # The readers' scratch files go to the scratch directory too.
  TMPDIR="$scratch/tmp-$target" "build-fuzz/tests/fuzz/${target}_fuzzer" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/${target}-" >"$scratch/$target.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$target.status"
}
echo "== ${#targets[@]} targets, $seconds s each, $parallel at a time"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  status="$(cat "$scratch/$target.status")"
  echo "== $target"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$scratch/$target.log"
    echo "$target failed (exit $status); the input is in $artifacts" >&2
    failed="$status"
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
    "$scratch/$target.log"
done
exit "$failed"
