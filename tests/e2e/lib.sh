# Helpers of the end-to-end tests: the program under Xvfb with openbox,
# driven by xdotool and checked on screenshots.
# shellcheck shell=bash
set -euo pipefail

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$E2E_ROOT/scripts/packages.sh"

# Exit code that CTest reads as "skipped".
readonly E2E_SKIP=77

e2e_require_tools() {
    local tool
    for tool in Xvfb openbox xdotool xwininfo xprop convert import; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (./test.sh installs it)"
            exit "$E2E_SKIP"
        fi
    done
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pass() {
    echo "ok: $*"
}

# e2e_start PROGRAM: an X server, a window manager, a drive C of our own, and
# the program; sets E2E_WORK (a scratch folder) and PROGRAM_PID.
e2e_start() {
    e2e_require_tools
    start_virtual_display
    E2E_WORK=$(mktemp -d)
    export MARLENBY_DRIVE_C="$E2E_WORK/drive_c"
    mkdir -p "$MARLENBY_DRIVE_C"
    trap 'e2e_cleanup' EXIT
}

e2e_cleanup() {
    [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    kill "${MARLENBY_WM_PID:-}" "${MARLENBY_XVFB_PID:-}" 2>/dev/null || true
    [ -n "${E2E_KEEP:-}" ] || rm -rf "${E2E_WORK:-/nonexistent}"
}

e2e_launch() {
    "$@" >"$E2E_WORK/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# wait_for WHAT COMMAND...: retries the command for up to 10 seconds.
wait_for() {
    local what=$1 i
    shift
    for i in $(seq 1 100); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    fail "timed out waiting for $what"
}

# The id of the visible window whose title matches the pattern.
window_id() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# The window's client area: "X Y WIDTH HEIGHT" on the screen.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}

# The window manager's frame around a window: "LEFT RIGHT TOP BOTTOM".
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','
}

# screenshot FILE: the whole screen.
screenshot() {
    import -window root "$1"
}

# pixel FILE X Y: the colour there as RRGGBB.
pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# mean FILE X Y WIDTH HEIGHT: the mean brightness (0 to 1) of a region.
mean() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format "%[fx:mean]" info:
}

# expect_pixel FILE X Y RRGGBB [TOLERANCE]: each channel within the tolerance.
expect_pixel() {
    local file=$1 x=$2 y=$3 want=$4 tolerance=${5:-0} got
    got=$(pixel "$file" "$x" "$y")
    local i
    for i in 0 2 4; do
        local a=$((16#${got:$i:2})) b=$((16#${want:$i:2}))
        local d=$((a > b ? a - b : b - a))
        [ "$d" -le "$tolerance" ] || fail "pixel ($x,$y) of $file is $got, not $want"
    done
}
