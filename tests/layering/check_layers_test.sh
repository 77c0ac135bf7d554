#!/usr/bin/env bash
# Runs the layering check on small trees built here: one that follows the layers, and copies
# of it with one bad include or one misplaced file planted in each.
#
# Usage: check_layers_test.sh path/to/check-layers.sh
set -euo pipefail

readonly check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL $1" >&2
  failures=$((failures + 1))
}

# Writes a file of the tree with one include per argument; names in angle brackets stay so.
source_file() {
  local path="$1"
  shift
  mkdir -p "$(dirname "$path")"
  : >"$path"
  for include in "$@"; do
    if [[ "$include" == "<"* ]]; then
      echo "#include $include" >>"$path"
    else
      echo "#include \"$include\"" >>"$path"
    fi
  done
  echo "// end" >>"$path"
}

# Every allowed kind of include: down one layer, down several, within a folder by a bare
# name, with "..", a library's header in quotes, and tests/ and bench/ including anything.
build_clean_tree() {
  cd "$1"
  source_file base/hooks.h
  source_file base/output_file.h "hooks.h"
  source_file base/output_file.cpp "base/output_file.h" "<cstdio>"
  source_file linalg/dvector.h "base/hooks.h" "Eigen/Dense"
  source_file ad/tape.h "linalg/dvector.h"
  source_file ad/tape.cpp "ad/tape.h" "base/output_file.h" "<vector>"
  source_file framework/core/run_context.h "ad/tape.h" "base/hooks.h"
  source_file framework/estimation/fmm.h "linalg/dvector.h"
  source_file framework/estimation/fmm.cpp "framework/estimation/fmm.h" "base/hooks.h"
  source_file framework/uncertainty/hessian.h "framework/core/run_context.h" "linalg/dvector.h"
  source_file framework/driver/phase_loop.h "framework/estimation/fmm.h" \
    "framework/uncertainty/hessian.h" "../core/run_context.h"
  source_file model/processes/dynamics.h "ad/tape.h" "base/hooks.h"
  source_file model/parameters.h "framework/core/run_context.h" "model/processes/dynamics.h"
  source_file model/objective.cpp "model/parameters.h" "framework/core/run_context.h"
  source_file app/main.cpp "model/parameters.h" "framework/driver/phase_loop.h"
  source_file tools/simulate/writer.h "model/parameters.h" "base/output_file.h"
  source_file tools/report/session.h "model/parameters.h" "framework/uncertainty/hessian.h" \
    "framework/estimation/fmm.h"
  source_file tools/study/plan.h "tools/report/session.h" "tools/simulate/writer.h"
  source_file tools/simulate.cpp "tools/simulate/writer.h"
  source_file tools/study.cpp "tools/study/plan.h" "framework/uncertainty/hessian.h"
  source_file tests/support/helper.h "tools/simulate/writer.h" "app/main.cpp"
  source_file bench/model_bench.cpp "tests/support/helper.h" "model/parameters.h"
  mkdir -p build/CMakeFiles && touch build/CMakeCache.txt
  source_file build/CMakeFiles/CompilerId.cpp "tests/support/helper.h"
  cd - >/dev/null
}

clean="$scratch/clean"
mkdir "$clean"
build_clean_tree "$clean"

if output="$(bash "$check" "$clean" 2>&1)"; then
  [[ "$output" == "check-layers: "*" follow the layers" ]] || fail "clean tree: said '$output'"
else
  fail "clean tree: exit $? with:"$'\n'"$output"
fi

# Each line: the file that gets the include, then the include.
while read -r file include; do
  case_tree="$scratch/$(echo "$file $include" | tr -c 'a-z0-9\n' _)"
  cp -r "$clean" "$case_tree"
  echo "#include \"$include\"" >>"$case_tree/$file"
  line="$(wc -l <"$case_tree/$file")"
  expected="$file:$line: #include \"$include\""
  status=0
  output="$(bash "$check" "$case_tree" 2>&1)" || status=$?
  if [[ $status -ne 1 || "$output" != *"$expected"* || "$output" != *" 1 problem(s) "* ]]; then
    fail "$expected: exit $status with:"$'\n'"$output"
  fi
done <<'CASES'
ad/tape.cpp                   framework/core/run_context.h
framework/estimation/fmm.cpp  framework/uncertainty/hessian.h
framework/estimation/fmm.cpp  ad/tape.h
model/processes/dynamics.h    model/parameters.h
linalg/dvector.h              ../ad/tape.h
framework/core/run_context.h  framework/legacy/old.h
tools/simulate.cpp            tests/support/helper.h
app/main.cpp                  bench/model_bench.cpp
model/parameters.h            framework/driver/phase_loop.h
framework/uncertainty/hessian.h framework/driver/phase_loop.h
tools/report/session.h        tools/study/plan.h
tools/simulate/writer.h       tools/report/session.h
tools/simulate/writer.h       framework/uncertainty/hessian.h
tools/study/plan.h            app/main.cpp
tools/report/session.h        framework/driver/phase_loop.h
tools/study.cpp               framework/driver/phase_loop.h
CASES

# Nothing in tools/ includes framework/driver, even where the table would let it: a copy of
# the check whose table gives the tools the driver still refuses it, under its own rule.
lenient_check="$scratch/lenient-check-layers.sh"
sed 's|^tools  *: model |tools                  : framework/driver model |' "$check" >"$lenient_check"
grep -q '^tools  *: framework/driver model ' "$lenient_check" || fail "the table's tools row was not found"
for file in tools/simulate.cpp tools/report/session.h tools/study/plan.h; do
  case_tree="$scratch/barred_$(echo "$file" | tr '/.' __)"
  cp -r "$clean" "$case_tree"
  echo '#include "framework/driver/phase_loop.h"' >>"$case_tree/$file"
  line="$(wc -l <"$case_tree/$file")"
  expected="$file:$line: #include \"framework/driver/phase_loop.h\": nothing in tools/ may include framework/driver"
  for script in "$check" "$lenient_check"; do
    status=0
    output="$(bash "$script" "$case_tree" 2>&1)" || status=$?
    if [[ $status -ne 1 || "$output" != *"$expected"* || "$output" != *" 1 problem(s) "* ]]; then
      fail "$expected ($script): exit $status with:"$'\n'"$output"
    fi
  done
done

for misplaced in framework/run/old.cpp main.cpp; do
  case_tree="$scratch/misplaced_$(echo "$misplaced" | tr '/.' __)"
  cp -r "$clean" "$case_tree"
  mkdir -p "$case_tree/$(dirname "$misplaced")"
  echo "// misplaced" >"$case_tree/$misplaced"
  status=0
  output="$(bash "$check" "$case_tree" 2>&1)" || status=$?
  if [[ $status -ne 1 || "$output" != *"$misplaced: outside every layer folder"* ]]; then
    fail "misplaced $misplaced: exit $status with:"$'\n'"$output"
  fi
done

if [[ $failures -gt 0 ]]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "every case passed"
