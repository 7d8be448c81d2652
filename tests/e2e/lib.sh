# Helpers of the end-to-end tests under X11: the program under Xvfb with
# openbox, driven by xdotool and checked on screenshots.
# shellcheck shell=bash disable=SC2034 # its constants are for the scripts sourcing it
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$E2E_ROOT/scripts/packages.sh"

x11_require_tools() {
    e2e_require_tools Xvfb openbox xdotool xwininfo xprop convert import
}

# e2e_start PROGRAM: an X server, a window manager, a drive C of our own, and
# the program; sets E2E_WORK (a scratch folder) and PROGRAM_PID.
e2e_start() {
    x11_require_tools
    start_virtual_display
    # It gives the window manager a few seconds; a loaded machine may need
    # more, and without it no window is framed.
    wait_for -t 30 "the window manager" window_manager_running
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

# window_manager_running: succeeds once a window manager has claimed the
# screen.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

e2e_cleanup() {
    if [ -n "${PROGRAM_PID:-}" ]; then
        kill "$PROGRAM_PID" 2>/dev/null || true
    fi
    kill "${MARLENBY_WM_PID:-}" "${MARLENBY_XVFB_PID:-}" 2>/dev/null || true
    [ -n "${E2E_KEEP:-}" ] || rm -rf "${E2E_WORK:-/nonexistent}"
}

e2e_launch() {
    "$@" >>"$E2E_WORK/program.log" 2>&1 &
    PROGRAM_PID=$!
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

# --- The windows -------------------------------------------------------------
# Where the controls the tests click sit in their windows: "LEFT TOP WIDTH
# HEIGHT" in pixels from the top left of the window's client area. The forms
# place them in twips (src/launcher/form1.cpp, src/collection/mychoice.cpp),
# 15 twips to the pixel at the 96 dpi the tests run at.
readonly LAUNCHER_DELAY_BOX="352 512 33 27" # Text1: 5280, 7680, 495, 405
readonly LAUNCHER_START="616 416 97 25"     # Command1: 9240, 6240, 1455, 375
readonly LAUNCHER_LABEL="8 512 337 17"      # Label1: 120, 7680, 5055, 255
readonly CHOOSER_FOLDERS="8 32 417 186"     # Dir1: 120, 480, 6255, 2790
readonly CHOOSER_OK="176 488 81 25"         # cmdOk: 2640, 7320, 1215, 375
# The folder list's rows: the first starts inside the list's 1 pixel border,
# each is as high as a line of its font (18 pixels under Xvfb's fonts).
readonly CHOOSER_FOLDER_ROW_TOP=1 CHOOSER_FOLDER_ROW_HEIGHT=18

# control_point WINDOW CONTROL [DX DY]: "X Y" on the screen of the control's
# centre, or of the point DX,DY inside it.
control_point() {
    local left top width height x y
    read -r left top width height <<<"$2"
    read -r x y _ < <(client_geometry "$1")
    echo "$((x + left + ${3:-$((width / 2))})) $((y + top + ${4:-$((height / 2))}))"
}

# click_control WINDOW CONTROL [DX DY]: a left click there.
click_control() {
    local x y
    read -r x y < <(control_point "$@")
    xdotool mousemove "$x" "$y" click 1
}

# window_gone TITLE: succeeds once no visible window's title matches.
window_gone() {
    ! window_shown "$1"
}

# window_has_focus WINDOW: succeeds while the window has the keyboard.
window_has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# window_framed WINDOW: succeeds once the window manager has framed the
# window. Sets WINDOW_X, WINDOW_Y, WINDOW_WIDTH and WINDOW_HEIGHT (the client
# area) and WINDOW_OUTER_X, _Y, _WIDTH and _HEIGHT (the frame's).
window_framed() {
    local extents left right top bottom
    E2E_SEEN="no frame"
    extents=$(frame_extents "$1" 2>/dev/null) || return 1
    read -r left right top bottom <<<"$extents"
    [ -n "$bottom" ] || return 1
    read -r WINDOW_X WINDOW_Y WINDOW_WIDTH WINDOW_HEIGHT < <(client_geometry "$1")
    [ -n "$WINDOW_HEIGHT" ] || return 1
    WINDOW_OUTER_WIDTH=$((WINDOW_WIDTH + left + right))
    WINDOW_OUTER_HEIGHT=$((WINDOW_HEIGHT + top + bottom))
    WINDOW_OUTER_X=$((WINDOW_X - left)) WINDOW_OUTER_Y=$((WINDOW_Y - top))
    E2E_SEEN="outer ${WINDOW_OUTER_WIDTH}x$WINDOW_OUTER_HEIGHT at $WINDOW_OUTER_X,$WINDOW_OUTER_Y (client ${WINDOW_WIDTH}x$WINDOW_HEIGHT, frame $extents)"
}

# window_centred WINDOW OUTER_WIDTH: succeeds once the window is framed at
# that outer width and the frame sits centred on the screen, within a pixel
# of half the room either side.
window_centred() {
    window_framed "$1" || return 1
    [ "$WINDOW_OUTER_WIDTH" -eq "$2" ] || return 1
    local dx=$((WINDOW_OUTER_X - (SCREEN_WIDTH - WINDOW_OUTER_WIDTH) / 2))
    local dy=$((WINDOW_OUTER_Y - (SCREEN_HEIGHT - WINDOW_OUTER_HEIGHT) / 2))
    [ "$dx" -ge -1 ] && [ "$dx" -le 1 ] && [ "$dy" -ge -1 ] && [ "$dy" -le 1 ]
}

# window_settled WINDOW: succeeds once the window is framed and its geometry
# has stayed the same for a second. The program fits and centres a window
# again, a tenth of a second at a time, until it has been in place for half
# a second: a click before then can miss its mark. Start each wait with
# settle_reset.
settle_reset() {
    SETTLE_LAST="" SETTLE_SINCE=0
}
window_settled() {
    window_framed "$1" || {
        settle_reset
        return 1
    }
    local geometry="$WINDOW_OUTER_X $WINDOW_OUTER_Y $WINDOW_OUTER_WIDTH $WINDOW_OUTER_HEIGHT $WINDOW_X $WINDOW_Y"
    local now=${EPOCHREALTIME/./}
    if [ "$geometry" != "$SETTLE_LAST" ]; then
        SETTLE_LAST=$geometry SETTLE_SINCE=$now
    fi
    [ $((now - SETTLE_SINCE)) -ge 1000000 ]
}

# wait_settled WHAT WINDOW: waits for window_settled.
wait_settled() {
    settle_reset
    wait_for "$1" window_settled "$2"
}

# wait_launcher: launches $program and waits for its launcher, framed and
# settled, with the keyboard; sets LAUNCHER. Where it settles is the launcher
# test's business: the controls sit where they sit in its client area.
wait_launcher() {
    # shellcheck disable=SC2154 # set by the calling script
    e2e_launch "$program"
    wait_for "the launcher" window_shown "$LAUNCHER_TITLE"
    LAUNCHER=$(window_id "$LAUNCHER_TITLE")
    wait_settled "the launcher framed and settled" "$LAUNCHER"
    wait_for "the launcher to have the keyboard" window_has_focus "$LAUNCHER"
}

# start_from_launcher DELAY: types the delay into the launcher's delay box and
# presses Start; waits for the slideshow window over the whole screen and
# the launcher gone; sets SHOW.
start_from_launcher() {
    click_control "$LAUNCHER" "$LAUNCHER_DELAY_BOX"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "$1"
    click_control "$LAUNCHER" "$LAUNCHER_START"
    wait_for "the slideshow window" window_shown "$SHOW_TITLE"
    SHOW=$(window_id "$SHOW_TITLE")
    wait_for "the slideshow window over the screen" covers_screen "$SHOW"
    wait_for "the launcher to go" window_gone "$LAUNCHER_TITLE"
}

# start_show DELAY: launches $program and starts a show with that delay.
start_show() {
    wait_launcher
    start_from_launcher "$1"
}

covers_screen() {
    E2E_SEEN=$(client_geometry "$1")
    [ "$E2E_SEEN" = "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT" ]
}
