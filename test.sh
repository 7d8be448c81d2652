#!/usr/bin/env bash
# Installs what the tests need, builds marlenby with its tests and benchmarks,
# and runs every test through CTest (unit tests on Qt's offscreen platform,
# end-to-end tests under Xvfb with openbox and natively under a headless sway).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

ensure_packages "${MARLENBY_BUILD_PACKAGES[@]}" "${MARLENBY_TEST_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMARLENBY_BUILD_TESTS=ON -DMARLENBY_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
