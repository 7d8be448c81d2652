#!/usr/bin/env bash
# Builds marlenby and its unit tests once more, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of their own, and runs the
# unit tests there: a bad read or undefined behaviour fails a test even where
# it would not crash. Run by CI after the ordinary build and test run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${MARLENBY_SANITIZE_BUILD:-build-sanitize}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DMARLENBY_BUILD_TESTS=ON -DMARLENBY_BUILD_BENCH=OFF -DMARLENBY_SANITIZE=address,undefined
cmake --build "$build" -j"$(nproc)"

# Leak checking stays off: LeakSanitizer's own tracer fails on the worker
# threads Qt is still winding down when a test process exits.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The unit tests only: the end-to-end and packaging tests run the ordinary build.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE 'e2e|install' "$@"
