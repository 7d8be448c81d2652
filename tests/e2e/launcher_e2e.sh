#!/usr/bin/env bash
# The program starts at its launcher, centred at the width of the width rule;
# a delay typed in and Start leave a black window over the whole screen.
#   launcher_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
program=${1:?path to the marlenby program}

e2e_start
"$E2E_ROOT/scripts/prepare-pictures.sh" >/dev/null

wait_launcher
title="    $LAUNCHER_TITLE"
[ "$(xdotool getwindowname "$LAUNCHER")" = "$title" ] || fail "caption is '$(xdotool getwindowname "$LAUNCHER")'"
pass "launcher caption"

# Outer width: the screen's 15360 twips less 1000, i.e. 957 pixels, centred.
# The window manager frames the window a moment after it appears, and the
# program then fits its width to the frame and centres it: wait for all that.
wait_for "the launcher 957 pixels wide and centred" window_centred "$LAUNCHER" 957
x=$WINDOW_X y=$WINDOW_Y
[ "$WINDOW_HEIGHT" -eq 533 ] || fail "client height $WINDOW_HEIGHT, not 533"
pass "launcher 957 pixels wide, centred at $WINDOW_OUTER_X,$WINDOW_OUTER_Y"

screenshot "$E2E_WORK/launcher.png"
# The photograph's sky at the top left; the black strip of the label.
top_left=$(pixel "$E2E_WORK/launcher.png" $((x + 5)) $((y + 5)))
if [ "$top_left" = "c0ffff" ] || [ "$top_left" = "000000" ]; then
    fail "no photograph at the top left ($top_left)"
fi
# White letters on a black strip: mostly dark.
read -r label_left label_top label_width label_height <<<"$LAUNCHER_LABEL"
strip=$(mean "$E2E_WORK/launcher.png" $((x + label_left)) $((y + label_top)) "$label_width" "$label_height")
awk -v m="$strip" 'BEGIN { exit !(m < 0.4) }' || fail "the label strip is not black (mean $strip)"
pass "photograph and label strip drawn"

# Type a delay into the delay box and press Start: the slideshow window comes
# over the whole screen and the launcher goes.
start_from_launcher 9
read -r sx sy sw sh < <(client_geometry "$SHOW")
[ "$sx $sy $sw $sh" = "0 0 1024 768" ] || fail "slideshow window at $sx $sy $sw $sh"
# Black at the corners, the centre and near the bottom left once it is drawn.
screen_black() {
    screenshot "$E2E_WORK/show.png"
    E2E_SEEN=$(pixels "$E2E_WORK/show.png" 0,0 1023,0 0,767 1023,767 512,384 100,700 | tr '\n' ' ')
    [ "$E2E_SEEN" = "000000 000000 000000 000000 000000 000000 " ]
}
wait_for "a black window over the whole screen (see $E2E_WORK/show.png)" screen_black
pass "black window over the whole screen"
echo "1 passed, 0 failed"
