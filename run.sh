#!/usr/bin/env bash
# Installs what marlenby needs, builds it, prepares the default picture folder
# and starts the launcher (under Xvfb with openbox when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

ensure_packages "${MARLENBY_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMARLENBY_BUILD_TESTS=OFF -DMARLENBY_BUILD_BENCH=OFF
cmake --build build --target marlenby -j"$(nproc)"
scripts/prepare-pictures.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    ensure_packages "${MARLENBY_DISPLAY_PACKAGES[@]}"
    start_virtual_display
    echo "No display found: marlenby runs under Xvfb (1024x768) with openbox on DISPLAY=$DISPLAY."
    echo "Look at it with, for instance: import -display $DISPLAY -window root screen.png"
fi
build/marlenby
