# Shared by run.sh and test.sh: installs the Debian packages that are missing.
# shellcheck shell=bash

# The packages the program needs to build and run.
MARLENBY_BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-image-formats-plugins fonts-liberation)
# What the tests add: GoogleTest, Google Benchmark, an X server with a window
# manager and the tools that drive and photograph it, the desktop file checkers.
MARLENBY_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool x11-utils
    imagemagick desktop-file-utils appstream dpkg-dev file)
# What a machine without a display needs to show the program.
MARLENBY_DISPLAY_PACKAGES=(xvfb openbox)

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Starts Xvfb (1024 x 768) with openbox on a free display and exports DISPLAY.
# The servers stop when the calling shell exits.
start_virtual_display() {
    local n=99
    while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
    Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    MARLENBY_XVFB_PID=$!
    export DISPLAY=":${n}"
    local i
    for i in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    MARLENBY_WM_PID=$!
    sleep 0.5
    trap 'kill "$MARLENBY_WM_PID" "$MARLENBY_XVFB_PID" 2>/dev/null || true' EXIT
}
