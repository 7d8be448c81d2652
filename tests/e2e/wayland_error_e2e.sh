#!/usr/bin/env bash
# A run-time error during a show under Wayland: with no default picture
# folder, the show's first tick raises error 76; its message box comes above
# the full-screen show, drawn and with the keyboard, and Enter ends the
# program with status 1.
#   wayland_error_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=wayland_lib.sh
source "$(dirname "$0")/wayland_lib.sh"

e2e_start "${1:?path to the marlenby program}"
readonly BOX_TITLE=marlenby

# Drive C is there, empty: no C:\Program files\marlenby\horses.
start_show 1
wait_for -t 30 "the error's message box" view "$BOX_TITLE"
wait_for "the message box to be xdg_shell" native_views

# box_on_screen: the box is shown with the keyboard, the show still full
# screen under it, and a screenshot shows the box's light face where the
# tree puts it, not the show's black.
box_on_screen() {
    window_has_keyboard "$BOX_TITLE" || return 1
    local x=$VIEW_X y=$VIEW_Y width=$VIEW_WIDTH height=$VIEW_HEIGHT face
    covers_output "$SHOW_TITLE" || return 1
    screenshot "$E2E_WORK/box.png"
    face=$(mean "$E2E_WORK/box.png" "$x" "$y" "$width" "$height")
    E2E_SEEN="box at $x,$y ${width}x$height, mean brightness there $face"
    awk -v m="$face" 'BEGIN { exit !(m > 0.5) }'
}
wait_for "the message box above the show, with the keyboard (see $E2E_WORK/box.png)" box_on_screen
pass "the error's box is above the show, drawn and with the keyboard"

wtype -k Return
expect_exit "Enter on the error's box" 1
pass "Enter on the box ends the program with status 1"
echo "2 passed, 0 failed"
