#!/usr/bin/env bash
# The Slurm engine against a real single-node cluster started here: a jitter study submitted
# as job arrays (two: the cluster's MaxArraySize is 5), into a directory whose name holds a
# blank, quotes and a '#', must give the same results as the same study on the local engine;
# so must chains run until converged, a job array per round.
#   slurm_engine_test.sh SHOAL_STUDY SOURCE_DIR
set -euo pipefail

study=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "slurm_engine_test.sh: needs root: the cluster runs with SlurmUser=root" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/shoal-slurm-test.XXXXXX)
cleanup() {
  bash "$here/slurm_cluster.sh" stop "$scratch/cluster" || true
  rm -rf "$scratch"
}
trap cleanup EXIT

SLURM_CONF=$(bash "$here/slurm_cluster.sh" start "$scratch/cluster")
export SLURM_CONF

data=$source_dir/tests/fixtures/small.dat
options=(--data "$data" --fits 6 --spread 0.3 --seed 7 --jobs 2)
"$study" jitter "${options[@]}" --out "$scratch/local" >"$scratch/local.log"
out="$scratch/slurm \"o'ut\" #1"
timeout 600 "$study" jitter "${options[@]}" --out "$out" --engine slurm >"$scratch/slurm.log"

grep -qF "Submitted $out/jitter/slurm.sh as job " "$scratch/slurm.log" &&
  grep -qF "Submitted $out/jitter/slurm-2.sh as job " "$scratch/slurm.log" || {
  echo "no two job arrays were submitted:" >&2
  cat "$scratch/slurm.log" >&2
  exit 1
}
grep -q '^#SBATCH --array=1-4%2$' "$out/jitter/slurm.sh"
grep -q '^#SBATCH --array=1-2%2$' "$out/jitter/slurm-2.sh"
ls "$out/jitter"/slurm-*_2+4.out >/dev/null
ln -s "$out" "$scratch/slurm"

# The same starts, the same estimates to the last bit, the same summary.
failed=0
for task in base jitter/0001 jitter/0002 jitter/0003 jitter/0004 jitter/0005 jitter/0006; do
  for file in shoal.pin shoal.bar exit_code; do
    [ -e "$scratch/local/$task/$file" ] || [ "$file" = shoal.pin ] || {
      echo "local $task/$file is missing" >&2
      failed=1
    }
    [ -e "$scratch/local/$task/$file" ] || continue
    cmp "$scratch/local/$task/$file" "$scratch/slurm/$task/$file" || failed=1
  done
done
summary() { sed -n '/^Base fit: f =/,/tasks complete/p' "$1"; }
diff <(summary "$scratch/local.log") <(summary "$scratch/slurm.log") || failed=1
grep -q '^6 of 6 tasks complete$' "$scratch/slurm.log" || failed=1
if [ "$failed" -ne 0 ]; then
  echo "the Slurm engine's results differ from the local engine's" >&2
  exit 1
fi

# Chains until converged: each round an array of the chains, continued from where the round
# before left them, to the same chains as on the local engine.
rounds=(chains --data "$data" --chains 2 --draws 2000 --burn-in 1000 --save 10 --jobs 2
  --sampler adaptive --until-converged --max-draws 4000)
"$study" "${rounds[@]}" --out "$scratch/local" >"$scratch/local-rounds.log"
timeout 600 "$study" "${rounds[@]}" --out "$out" --engine slurm >"$scratch/slurm-rounds.log"
submitted=$(grep -c "^Submitted $out/chains/slurm.sh as job .* (2 tasks)$" "$scratch/slurm-rounds.log" || true)
grep -q '^Not converged within 4000 draws per chain' "$scratch/slurm-rounds.log" || submitted=0
if [ "$submitted" -ne 2 ]; then
  echo "the two rounds of chains were not two job arrays that ran to the cap:" >&2
  cat "$scratch/slurm-rounds.log" >&2
  exit 1
fi
for chain in 0001 0002; do
  cmp "$scratch/local/chains/$chain/shoal.psv" "$out/chains/$chain/shoal.psv" || {
    echo "chain $chain on Slurm differs from the local engine's" >&2
    exit 1
  }
done

# Ctrl-C while it waits: the arrays keep running, and the study says so and how to stop them.
"$study" jitter --data "$data" --fits 8 --jobs 1 --out "$scratch/stopped" --engine slurm \
  >"$scratch/stopped.log" 2>&1 &
waiting=$!
for _ in $(seq 1 300); do
  grep -q 'tasks ended$' "$scratch/stopped.log" && break
  sleep 0.1
done
kill -INT "$waiting"
code=0
wait "$waiting" || code=$?
jobs=$(sed -n 's/^Submitted .* as job \([0-9]*\) .*/\1/p' "$scratch/stopped.log" | tr '\n' ' ')
scancel $jobs || true
if [ "$code" -ne 130 ] ||
  ! grep -qF "Stopped waiting: jobs ${jobs% } keep running (scancel ${jobs% })." "$scratch/stopped.log"; then
  echo "Ctrl-C while waiting: exit $code, without saying which jobs keep running:" >&2
  cat "$scratch/stopped.log" >&2
  exit 1
fi
echo "Slurm engine: 6 tasks on a real cluster, identical to the local engine; two rounds of chains as two arrays, identical too; a stopped wait names its jobs"
