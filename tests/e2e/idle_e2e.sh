#!/usr/bin/env bash
# The X server's own screen saver during a show: set to start after 2 s
# without input and to paint the screen black, it stays away while the
# slideshow window is up, comes back once Enter has left the show for the
# chooser, stays away again in the show that Ok starts, and after Esc its
# settings are as they were.
#   idle_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
program=${1:?path to the marlenby program}

command -v xset >/dev/null || {
    echo "SKIP: xset is not installed (./test.sh installs it)"
    exit "$E2E_SKIP"
}
e2e_start

# One red picture as large as the screen: red all over while it shows.
horses="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
mkdir -p "$horses"
convert -size 1024x768 xc:'#ff0000' -quality 95 "$horses/a.jpg"
readonly points=('512,384' '40,40' '983,727')

saver_settings() {
    xset q | sed -n '/^Screen Saver:/,/^Colors:/p'
}

# screen_is RRGGBB WHAT: a screenshot now, kept as WHAT.png, has that colour
# at every point.
screen_is() {
    local shot="$E2E_WORK/$2.png" got
    screenshot "$shot"
    while read -r got; do
        colour_near "$got" "$1" 40 || return 1
    done < <(pixels "$shot" "${points[@]}")
}

# expect_screen RRGGBB WHAT: as screen_is, or the test fails.
expect_screen() {
    screen_is "$1" "$2" || fail "$2: the screen is not $1 (see $E2E_WORK/$2.png)"
}

# chooser_on_screen: a screenshot now shows the chooser's file list, white,
# at the chooser's centre (the picture's one line is at the list's top).
# Each look first moves the pointer a pixel, to or from (5,5): the input
# keeps the saver off while the chooser is being drawn.
nudge=0
chooser_on_screen() {
    nudge=$((1 - nudge))
    xdotool mousemove $((5 + nudge)) 5
    screenshot "$E2E_WORK/chooser.png"
    E2E_SEEN=$(pixel "$E2E_WORK/chooser.png" "$chooser_x" "$chooser_y")
    colour_near "$E2E_SEEN" ffffff 40
}

# The saver is set once the show is up: starting it from the launcher leaves
# the screen without input for longer than 2 s here and there. Without input
# it would start 2 s on: the 7 s waits below prove it does not.
start_show 1
xset s 2 0
xset s noblank
settings=$(saver_settings)
echo "$settings"
xdotool mousemove 5 5
wait_for "the picture" screen_is ff0000 picture
# A fixed wait, as the saver must NOT start: no input from here on, 7 s.
sleep 7
expect_screen ff0000 "picture-after-7-s"
pass "the picture is still on the screen 7 s after the last input"

xdotool key Return
wait_for "the folder chooser" window_shown "$CHOOSER_TITLE"
chooser=$(window_id "$CHOOSER_TITLE")
wait_settled "the chooser framed and settled" "$chooser"
read -r chooser_x chooser_y < <(control_point "$chooser" "0 0 $WINDOW_WIDTH $WINDOW_HEIGHT")
wait_for "the chooser drawn" chooser_on_screen
# No input from here on: the saver paints the screen black 2 s on.
wait_for "the saver over the chooser (see $E2E_WORK/saver-over-the-chooser.png)" \
    screen_is 000000 "saver-over-the-chooser"
pass "once Enter has left the show, the saver starts again"

# Input wakes the saver.
wait_for "the chooser back from under the saver" chooser_on_screen
click_control "$chooser" "$CHOOSER_OK"
wait_for "a new slideshow window after Ok" window_shown "$SHOW_TITLE"
wait_for "the picture in the new show" screen_is ff0000 new-show
# A fixed wait, as the saver must NOT start: no input since Ok, 7 s.
sleep 7
expect_screen ff0000 "new-show-after-7-s"
pass "the show that Ok starts holds the saver off again"

xdotool key Escape
wait_for "the program to end after Esc" program_ended "$PROGRAM_PID"
PROGRAM_PID=""
[ "$(saver_settings)" = "$settings" ] ||
    fail "the saver's settings changed: $(saver_settings)"
pass "after Esc the saver's settings are as they were"
