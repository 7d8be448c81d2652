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

# The saver is set once the show is up: starting it from the launcher leaves
# the screen without input for longer than 2 s here and there.
start_show 1
xset s 2 0
xset s noblank
settings=$(saver_settings)
echo "$settings"
xdotool mousemove 5 5
wait_until 15 "the picture" screen_is ff0000 picture
sleep 7 # no input from here on: the saver would have started after 2 s
expect_screen ff0000 "picture-after-7-s"
pass "the picture is still on the screen 7 s after the last input"

xdotool key Return
wait_until 15 "the folder chooser" window_shown "Select location of files"
sleep 4
expect_screen 000000 "saver-over-the-chooser"
pass "once Enter has left the show, the saver starts again"

chooser=$(window_id "Select location of files")
xdotool mousemove 5 5 # wakes the saver
sleep 0.5
read -r cx cy _ < <(client_geometry "$chooser")
xdotool mousemove $((cx + 176 + 40)) $((cy + 488 + 12)) click 1
wait_until 15 "a new slideshow window after Ok" window_shown "Slideshow Program"
wait_until 15 "the picture in the new show" screen_is ff0000 new-show
sleep 7
expect_screen ff0000 "new-show-after-7-s"
pass "the show that Ok starts holds the saver off again"

xdotool key Escape
wait_until 15 "the program to end after Esc" program_ended "$PROGRAM_PID"
PROGRAM_PID=""
[ "$(saver_settings)" = "$settings" ] ||
    fail "the saver's settings changed: $(saver_settings)"
pass "after Esc the saver's settings are as they were"
