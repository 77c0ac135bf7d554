#!/usr/bin/env bash
# Builds shoal and its tools and runs shoal on the bundled example data in the folder
# example-run/, then writes the report of the run and prints the path of its page. The
# README's study commands work after it, with the programs in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSHOAL_BUILD_TESTS=OFF -DSHOAL_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target shoal shoal-report shoal-study shoal-simulate
mkdir -p example-run
cp examples/shoal.dat example-run/
cd example-run
# A run that ends in an error (a Hessian that is not positive definite, say) still leaves
# estimates, and its report says what went wrong.
status=0
../build/app/shoal "$@" || status=$?
../build/tools/shoal-report --out "$PWD/shoal-report"
exit "$status"
