# What the end-to-end tests share whatever the display system: failing and
# passing, the one wait, reading colours off screenshots, the program's end,
# and the program's window titles. lib.sh (X11) and wayland_lib.sh (Wayland)
# source it and add the display system's own tools; each defines
# visible_windows, which a timed-out wait names.
# shellcheck shell=bash disable=SC2034 # its constants are for the scripts sourcing it
set -euo pipefail

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Exit code that CTest reads as "skipped".
readonly E2E_SKIP=77

# e2e_require_tools TOOL...: skips the test unless every tool is installed.
e2e_require_tools() {
    local tool
    for tool in "$@"; do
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

# ok WHAT: a check passed; `passed` counts them.
passed=0
ok() {
    pass "$1"
    passed=$((passed + 1))
}

# wait_for [-t SECONDS] WHAT COMMAND...: retries the command every tenth of
# a second until it succeeds, for up to 15 seconds or the given ones; the one
# way the tests wait for something to happen. The command runs in this shell,
# so what it sets stays set; what it puts in E2E_SEEN (what it last saw) goes
# into the message when the wait times out.
wait_for() {
    local seconds=15
    if [ "$1" = -t ]; then
        seconds=$2
        shift 2
    fi
    local what=$1 deadline=$((SECONDS + seconds))
    shift
    E2E_SEEN=""
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "timed out after ${seconds} s waiting for $what${E2E_SEEN:+ (last seen: $E2E_SEEN)} (windows: $(visible_windows))"
        fi
        sleep 0.1
    done
}

# pixel FILE X Y: the colour there as RRGGBB.
pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# mean FILE X Y WIDTH HEIGHT: the mean brightness (0 to 1) of a region.
mean() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format "%[fx:mean]" info:
}

# pixels FILE X,Y...: the colours at the points as RRGGBB, one a line, read
# in a single pass over the file.
pixels() {
    local file=$1 format="" point
    shift
    for point in "$@"; do
        format+="%[hex:p{$point}]\n"
    done
    convert "$file" -format "$format" info: | cut -c1-6
}

# colour_near RRGGBB RRGGBB TOLERANCE: each channel within the tolerance.
colour_near() {
    local got=$1 want=$2 tolerance=$3 i
    for i in 0 2 4; do
        local a=$((16#${got:$i:2})) b=$((16#${want:$i:2}))
        local d=$((a > b ? a - b : b - a))
        [ "$d" -le "$tolerance" ] || return 1
    done
}

# expect_pixels FILE RRGGBB TOLERANCE WHAT X,Y...: every point has the colour.
expect_pixels() {
    local file=$1 want=$2 tolerance=$3 what=$4
    shift 4
    local points=("$@") got i=0
    while read -r got; do
        colour_near "$got" "$want" "$tolerance" ||
            fail "$what: pixel (${points[$i]}) of $file is $got, not $want"
        i=$((i + 1))
    done < <(pixels "$file" "${points[@]}")
    [ "$i" -eq "${#points[@]}" ] || fail "$what: could not read the pixels of $file"
}

# program_ended PID: succeeds once the process has exited (a zombie that is
# not reaped yet counts as exited).
program_ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [ "${stat:0:1}" = Z ] || [ "${stat:0:1}" = X ]
}

# expect_exit WHAT [STATUS]: the program (PROGRAM_PID) ends, with the status
# (0 unless given).
expect_exit() {
    wait_for "the program to end after $1" program_ended "$PROGRAM_PID"
    local status=0
    wait "$PROGRAM_PID" || status=$?
    PROGRAM_PID=""
    [ "$status" -eq "${2:-0}" ] || fail "the program ended with status $status after $1, not ${2:-0}"
}

# --- The windows -------------------------------------------------------------
readonly SCREEN_WIDTH=1024 SCREEN_HEIGHT=768
readonly LAUNCHER_TITLE="Velquist Dunmoray 1 with viewer"
readonly SHOW_TITLE="Slideshow Program"
readonly CHOOSER_TITLE="Select location of files"
readonly HELP_TITLE="Help"
