#!/usr/bin/env bash
# Builds shoal and runs it on the bundled example data in the folder example-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSHOAL_BUILD_TESTS=OFF -DSHOAL_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target shoal
mkdir -p example-run
cp examples/shoal.dat example-run/
cd example-run
../build/model/shoal "$@"
