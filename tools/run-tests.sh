#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, the layering check,
# the browser test of the report page and the Slurm test; then the unit tests again in a
# clang++ build with AddressSanitizer and UndefinedBehaviorSanitizer, the one the fuzz targets
# are built in too, and the one test that needs g++ in a g++ one; then each fuzz target for
# FUZZ_SECONDS (30) seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh
jobs="$(nproc)"

cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release -DSHOAL_PRECOMPILE_TEST_HEADERS=ON
cmake --build build-tests -j "$jobs"
ctest --test-dir build-tests --output-on-failure -j "$jobs"

# The end-to-end, browser and layering tests check the programs and the tree, not the code
# under the sanitizers. Three unit tests set limits the sanitizer runtime cannot live under:
# its allocator ends the process on an impossible allocation instead of throwing, it needs
# file descriptors of its own, and its shadow memory does not fit a capped address space;
# they run in the plain suite above. The fuzz targets are built in the same build.
tools/configure-fuzz-build.sh
cmake --build build-fuzz -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
# The statement test's reference records each operation in the order g++ evaluates operands
# in, which clang++ does not share: it runs under the sanitizers in a g++ build of its layer.
statement_test="StatementTest.GivesTheValueAndGradientOfOneTapeVariablePerOperation"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -LE "e2e|browser|layering|slurm" \
  -E "BufferAllocationTest|OutOfDescriptorsTheSystemsReasonIsGiven|ForEachIndexWithoutThreads|$statement_test"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSHOAL_SANITIZE=ON -DSHOAL_BUILD_BENCHMARKS=OFF \
  -DSHOAL_BUILD_END_TO_END_TESTS=OFF -DSHOAL_PRECOMPILE_TEST_HEADERS=ON
cmake --build build-sanitize -j "$jobs" --target ad_tests
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --no-tests=error -R "$statement_test"
unset ASAN_OPTIONS UBSAN_OPTIONS

tools/fuzz.sh "${FUZZ_SECONDS:-30}"
