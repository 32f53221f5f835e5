#!/usr/bin/env bash
# Installs what is needed, builds the test suite (Debug, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMF_SANITIZE=ON -DMF_BUILD_TESTS=ON -DMF_BUILD_BENCH=ON >/dev/null
cmake --build build/test

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
