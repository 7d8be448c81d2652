#!/usr/bin/env bash
# The program starts at its launcher, centred at the width of the width rule;
# a delay typed in and Start leave a black window over the whole screen.
#   launcher_e2e.sh PATH_TO_MARLENBY
source "$(dirname "$0")/lib.sh"
program=${1:?path to the marlenby program}

e2e_start
"$E2E_ROOT/scripts/prepare-pictures.sh" >/dev/null
e2e_launch "$program"

title="    Velquist Dunmoray 1 with viewer"
wait_for "the launcher" window_id "Velquist Dunmoray 1 with viewer"
launcher=$(window_id "Velquist Dunmoray 1 with viewer")
[ "$(xdotool getwindowname "$launcher")" = "$title" ] || fail "caption is '$(xdotool getwindowname "$launcher")'"
pass "launcher caption"

# Outer width: the screen's 15360 twips less 1000, i.e. 957 pixels, centred.
# The window manager frames the window a moment after it appears, and the
# program then fits its width to the frame: wait for both.
launcher_placed() {
    local extents
    extents=$(frame_extents "$launcher" 2>/dev/null) || return 1
    [ -n "$extents" ] || return 1
    read -r fl fr ft fb <<<"$extents"
    read -r x y w h < <(client_geometry "$launcher")
    outer=$((w + fl + fr))
    left=$((x - fl))
    [ "$outer" -eq 957 ] && [ "$left" -ge 32 ] && [ "$left" -le 34 ]
}
deadline=$((SECONDS + 15))
until launcher_placed; do
    [ "$SECONDS" -lt "$deadline" ] ||
        fail "launcher not 957 pixels wide and centred: outer ${outer:-?} (client ${w:-?}, frame ${fl:-?}+${fr:-?}), left ${left:-?}"
    sleep 0.1
done
[ "$h" -eq 533 ] || fail "client height $h, not 533"
pass "launcher 957 pixels wide, centred at $left"

screenshot "$E2E_WORK/launcher.png"
# The photograph's sky at the top left; the black strip of the label.
top_left=$(pixel "$E2E_WORK/launcher.png" $((x + 5)) $((y + 5)))
[ "$top_left" != "c0ffff" ] && [ "$top_left" != "000000" ] || fail "no photograph at the top left ($top_left)"
# White letters on a black strip: mostly dark.
strip=$(mean "$E2E_WORK/launcher.png" $((x + 8)) $((y + 512)) 337 17)
awk -v m="$strip" 'BEGIN { exit !(m < 0.4) }' || fail "the label strip is not black (mean $strip)"
pass "photograph and label strip drawn"

# Type a delay into the delay box and press Start.
xdotool mousemove $((x + 352 + 16)) $((y + 512 + 12)) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "9"
xdotool mousemove $((x + 616 + 48)) $((y + 416 + 12)) click 1

wait_for "the slideshow window" window_id "Slideshow Program"
sleep 0.5
[ -z "$(window_id "Velquist Dunmoray 1 with viewer")" ] || fail "the launcher is still visible"
show=$(window_id "Slideshow Program")
read -r sx sy sw sh < <(client_geometry "$show")
[ "$sx $sy $sw $sh" = "0 0 1024 768" ] || fail "slideshow window at $sx $sy $sw $sh"
screenshot "$E2E_WORK/show.png"
for point in "0 0" "1023 0" "0 767" "1023 767" "512 384" "100 700"; do
    # shellcheck disable=SC2086
    expect_pixel "$E2E_WORK/show.png" $point 000000
done
pass "black window over the whole screen"
echo "1 passed, 0 failed"
