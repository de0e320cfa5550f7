#!/bin/sh
# Builds everything (game, tools, data, tests, benchmarks) and runs the whole test suite; then runs
# the unit tests (label 'unit': the game's and the music library's) again in build-asan under
# AddressSanitizer and UndefinedBehaviorSanitizer. That build is Debug, which compiles in about a
# third of the time of an optimised one; the step costs about 35 s on 4 cores.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)" --target kv_unit_tests tunelib_tests
ctest --test-dir build-asan -L '^unit$' --output-on-failure -j "$(nproc)"
