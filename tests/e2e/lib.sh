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
    # The program never reaches the user's session bus.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-session-bus"
    # A runtime folder of its own, so that Qt has nothing to warn about and
    # whatever the program writes stands out.
    export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    trap 'e2e_cleanup' EXIT
}

e2e_cleanup() {
    [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    kill "${MARLENBY_WM_PID:-}" "${MARLENBY_XVFB_PID:-}" 2>/dev/null || true
    [ -n "${E2E_KEEP:-}" ] || rm -rf "${E2E_WORK:-/nonexistent}"
}

e2e_launch() {
    "$@" >>"$E2E_WORK/program.log" 2>&1 &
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

# wait_until SECONDS WHAT COMMAND...: retries the command until it succeeds,
# for up to the given seconds. The command runs in this shell, so what it
# sets stays set.
wait_until() {
    local seconds=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds} s waiting for $what (windows: $(visible_windows))"
        sleep 0.1
    done
}

# The titles of the visible windows, comma separated.
visible_windows() {
    local id names=()
    for id in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        names+=("'$(xdotool getwindowname "$id" 2>/dev/null)'")
    done
    local IFS=,
    echo "${names[*]}"
}

# window_shown TITLE: succeeds while a visible window's title matches.
window_shown() {
    [ -n "$(window_id "$1")" ]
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

# pointer_state: "shown" when the pointer's current image has a visible
# pixel, "hidden" when it is blank, "unknown" when the X server cannot say.
pointer_state() {
    command -v python3 >/dev/null || {
        echo unknown
        return
    }
    python3 - <<'PYTHON' 2>/dev/null || echo unknown
import ctypes
import sys

class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

xlib = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_int)]
xfixes.XFixesQueryVersion.argtypes = xfixes.XFixesQueryExtension.argtypes
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)

display = xlib.XOpenDisplay(None)
a, b = ctypes.c_int(), ctypes.c_int()
if not display or not xfixes.XFixesQueryExtension(display, ctypes.byref(a), ctypes.byref(b)):
    print("unknown")
    sys.exit(0)
xfixes.XFixesQueryVersion(display, ctypes.byref(a), ctypes.byref(b))
image = xfixes.XFixesGetCursorImage(display)
if not image:
    print("unknown")
    sys.exit(0)
cursor = image.contents
count = cursor.width * cursor.height
visible = any((cursor.pixels[i] >> 24) & 0xFF for i in range(count))
print("shown" if visible else "hidden")
PYTHON
}

# pointer_is STATE: succeeds when pointer_state says so, or cannot tell.
pointer_is() {
    local state
    state=$(pointer_state)
    [ "$state" = "$1" ] || [ "$state" = unknown ]
}

# program_ended PID: succeeds once the process has exited (a zombie that is
# not reaped yet counts as exited).
program_ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [ "${stat:0:1}" = Z ] || [ "${stat:0:1}" = X ]
}

# start_show DELAY: launches $program, types the delay into the launcher and
# presses Start; waits for the slideshow window over the whole screen.
start_show() {
    # shellcheck disable=SC2154 # set by the calling script
    e2e_launch "$program"
    wait_until 15 "the launcher" window_shown "Velquist Dunmoray 1 with viewer"
    local launcher x y
    launcher=$(window_id "Velquist Dunmoray 1 with viewer")
    sleep 1 # let the window manager frame it and the program fit the frame
    read -r x y _ < <(client_geometry "$launcher")
    xdotool mousemove $((x + 352 + 16)) $((y + 512 + 12)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "$1"
    xdotool mousemove $((x + 616 + 48)) $((y + 416 + 12)) click 1
    wait_until 15 "the slideshow window" window_shown "Slideshow Program"
    local show
    show=$(window_id "Slideshow Program")
    wait_until 15 "the slideshow window over the screen" covers_screen "$show"
}

covers_screen() {
    [ "$(client_geometry "$1")" = "0 0 1024 768" ]
}
