#!/usr/bin/env bash
# Configures build-fuzz, the one clang++ build of both the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer (tools/run-tests.sh) and the fuzz targets (tools/fuzz.sh):
# every library is compiled once, with the sanitizers and the fuzzer's coverage; only the fuzz
# targets link the fuzzer's driver. Both scripts configure through here, so that the second
# finds the build up to date instead of building it again. Debug keeps Eigen's own index
# checks at -O0: under the sanitizers -O1 took twice as long to compile. Line tables are all
# the sanitizers' stack traces need.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=clang++ cmake -S . -B build-fuzz -DSHOAL_FUZZ=ON -DSHOAL_BUILD_TESTS=ON \
  -DSHOAL_BUILD_END_TO_END_TESTS=OFF -DSHOAL_BUILD_BENCHMARKS=OFF \
  -DSHOAL_PRECOMPILE_TEST_HEADERS=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O0" "$@"
