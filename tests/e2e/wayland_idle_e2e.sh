#!/usr/bin/env bash
# The show keeps a Wayland desktop awake: while the slideshow window is up,
# sway holds idle for its view through the program's own idle inhibitor,
# and an idle timeout of 2 s does not fire; once Enter has left the show for
# the chooser it does; the show that Ok starts holds idle again; once the
# program has ended the timeout fires again.
#   wayland_idle_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=wayland_lib.sh
source "$(dirname "$0")/wayland_lib.sh"

e2e_require_tools swayidle
e2e_start "${1:?path to the marlenby program}"

# One red picture as large as the output: red all over while it shows.
horses="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
mkdir -p "$horses"
convert -size "${SCREEN_WIDTH}x$SCREEN_HEIGHT" xc:'#ff0000' -quality 95 "$horses/a.jpg"

screen_red() {
    local got
    screenshot "$E2E_WORK/show.png"
    E2E_SEEN=$(pixels "$E2E_WORK/show.png" 512,384 40,40 983,727 | tr '\n' ' ')
    for got in $E2E_SEEN; do
        colour_near "$got" ff0000 40 || return 1
    done
}

# show_holds_idle: the show's view inhibits idle, by the program's own
# inhibitor (not one of the compositor's rules).
show_holds_idle() {
    view "$SHOW_TITLE" && [ "$VIEW_INHIBIT" = 1 ] && [ "$VIEW_INHIBITOR" = enabled ]
}

start_show 1
wait_for "the picture" screen_red
wait_for "the show's view to inhibit idle" show_holds_idle
pass "the show's view inhibits idle"

# swayidle marks the first 2 s without input with a file. It starts once the
# show is up: from here on nothing touches the keys or the pointer.
idle_mark="$E2E_WORK/idle-passed"
swayidle -w timeout 2 "touch '$idle_mark'" >"$E2E_WORK/swayidle.log" 2>&1 &
SWAYIDLE_PID=$!
# expect_no_idle WHAT: no input for three periods of the timeout, over which
# it must not fire, and the picture stays.
expect_no_idle() {
    sleep 6 # fixed: the idle timeout must NOT fire over three times its period
    [ ! -e "$idle_mark" ] || fail "the idle timeout fired during $1"
    program_ended "$SWAYIDLE_PID" && fail "swayidle ended: $(cat "$E2E_WORK/swayidle.log")"
    screen_red || fail "the picture left the screen during $1 (see $E2E_WORK/show.png)"
}
expect_no_idle "the show"
pass "a 2 s idle timeout does not fire during the show"

# Enter: the chooser, and the show's hold goes with the show's window.
wtype -k Return
wait_for "the chooser with the keyboard" window_has_keyboard "$CHOOSER_TITLE"
wait_for "the idle timeout while the chooser is up" test -e "$idle_mark"
program_ended "$PROGRAM_PID" && fail "the program ended with the chooser"
pass "once Enter has left the show for the chooser, the idle timeout fires"

# Tab from the drive list past the folder and file lists to Ok, Enter: a
# new show of the same folder, which holds idle again.
rm "$idle_mark"
wtype -k Tab -k Tab -k Tab -k Return
wait_for "a new show" window_has_keyboard "$SHOW_TITLE"
wait_for "the picture in the new show" screen_red
wait_for "the new show's view to inhibit idle" show_holds_idle
expect_no_idle "the show that Ok started"
pass "the show that Ok starts holds idle again"

wtype -k Escape
expect_exit "Esc"
wait_for "the idle timeout once the program has ended" test -e "$idle_mark"
pass "once the program has ended, the idle timeout fires"
echo "5 passed, 0 failed"
