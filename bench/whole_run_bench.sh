#!/usr/bin/env bash
# A default run (estimation, Hessian, standard-deviation report) on the 60-year data set of
# bench/data, for each git revision given, side by side: each revision is exported from
# this repository and built in a scratch directory (Release, the shoal program only), then
# the programs run in turns, RUNS times each, with standard output to a file. Prints the
# least and the median processor time (user and system) and wall time of each, the ratio
# of each revision's least processor time to the first one's, and whether every output
# file and the console text agree with the first revision's byte for byte.
#
# usage: bench/whole_run_bench.sh REVISION [REVISION ...]
#        (environment: RUNS=11, BUILD_JOBS=2, KEEP_BUILDS=directory to build in and keep)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repository="$(git -C "$here" rev-parse --show-toplevel)"
runs="${RUNS:-11}"
jobs="${BUILD_JOBS:-2}"
data="$here/data/sixty_years.dat"

if [ $# -eq 0 ]; then
  echo "usage: $0 REVISION [REVISION ...]" >&2
  exit 2
fi

scratch="$(mktemp -d)"
builds="${KEEP_BUILDS:-$scratch/builds}"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$builds"

# Exports the revision's tree (no worktree, so the repository is left as it is) and builds
# the program; prints its path.
build() {
  local revision="$1" commit source build_directory
  commit="$(git -C "$repository" rev-parse --verify "$revision^{commit}")"
  source="$builds/$commit/source"
  build_directory="$builds/$commit/build"
  # The program sits in app/ since the layers were split, in model/ before.
  if [ ! -x "$build_directory/app/shoal" ] && [ ! -x "$build_directory/model/shoal" ]; then
    rm -rf "$source" && mkdir -p "$source"
    git -C "$repository" archive "$commit" | tar -x -C "$source"
    # Configuring needs the report's scripts, which npm installs outside git.
    if [ -e "$repository/node_modules" ]; then
      ln -s "$(readlink -f "$repository/node_modules")" "$source/node_modules"
    fi
    cmake -S "$source" -B "$build_directory" -DCMAKE_BUILD_TYPE=Release \
      -DSHOAL_BUILD_TESTS=OFF -DSHOAL_BUILD_BENCHMARKS=OFF > "$builds/$commit.log" 2>&1
    cmake --build "$build_directory" -j "$jobs" --target shoal >> "$builds/$commit.log" 2>&1 || {
      echo "building $revision failed; see $builds/$commit.log" >&2
      exit 1
    }
  fi
  for program in "$build_directory/app/shoal" "$build_directory/model/shoal"; do
    if [ -x "$program" ]; then
      echo "$program"
      return
    fi
  done
}

programs=()
for revision in "$@"; do
  echo "building $revision ..." >&2
  programs+=("$(build "$revision")")
done

# One run in a fresh directory; prints "WALL CPU" in milliseconds.
TIMEFORMAT='%3R %3U %3S'
run_once() {
  local program="$1" directory="$2" wall user system
  rm -rf "$directory" && mkdir -p "$directory"
  cp "$data" "$directory/shoal.dat"
  { time (cd "$directory" && "$program" > console.txt 2> errors.txt < /dev/null); } \
    2> "$scratch/times.txt"
  read -r wall user system < "$scratch/times.txt"
  wall="${wall/./}" user="${user/./}" system="${system/./}"
  echo "$((10#$wall)) $((10#$user + 10#$system))"
}

declare -A walls cpus
for ((run = 0; run < runs; run++)); do
  for i in "${!programs[@]}"; do
    read -r wall cpu < <(run_once "${programs[$i]}" "$scratch/run$i")
    walls[$i]+="$wall "
    cpus[$i]+="$cpu "
  done
done

# The least and the median of a list of numbers.
least_and_median() {
  tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n |
    awk '{v[NR] = $1} END {printf "%d %d\n", v[1], v[int((NR + 1) / 2)]}'
}

printf '%-14s %12s %12s %12s %12s %8s  %s\n' revision "cpu least" "cpu median" "wall least" \
  "wall median" "speed-up" "outputs"
read -r first_cpu _ < <(least_and_median "${cpus[0]}")
for i in "${!programs[@]}"; do
  read -r cpu_least cpu_median < <(least_and_median "${cpus[$i]}")
  read -r wall_least wall_median < <(least_and_median "${walls[$i]}")
  if diff -r "$scratch/run0" "$scratch/run$i" > /dev/null; then same="same"; else same="DIFFER"; fi
  awk -v r="${*:$((i + 1)):1}" -v cl="$cpu_least" -v cm="$cpu_median" \
    -v wl="$wall_least" -v wm="$wall_median" -v first="$first_cpu" -v same="$same" \
    'BEGIN { printf "%-14s %10.3f s %10.3f s %10.3f s %10.3f s %7.2fx  %s\n", substr(r, 1, 14),
             cl / 1000, cm / 1000, wl / 1000, wm / 1000, first / cl, same }'
done
echo "(default run on bench/data/sixty_years.dat, $runs runs each, in turns)"
