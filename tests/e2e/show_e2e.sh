#!/usr/bin/env bash
# The show from Start to Esc: pictures of a known folder, each fitted and
# centred on black, one a second; Up, Space, Enter, a folder chosen and Ok,
# Esc; the folder list in C:\TEST.TXT; a click on the picture or on the
# black around it ends the program; a hostile folder the show gets through.
#   show_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=show_pictures.sh
source "$(dirname "$0")/show_pictures.sh"
program=${1:?path to the marlenby program}

e2e_start

# --- The picture folders ----------------------------------------------------
make_show_pictures

# The lines of C:\TEST.TXT, each ending in CR LF, equal the arguments.
test_txt_holds() {
    local want="" line
    for line in "$@"; do
        want+="$line"$'\r\n'
    done
    [ -f "$MARLENBY_DRIVE_C/TEST.TXT" ] && [ "$(cat "$MARLENBY_DRIVE_C/TEST.TXT"; echo .)" = "$want." ]
}

pointer_checked=1
[ "$(pointer_state)" != unknown ] || {
    pointer_checked=0
    echo "note: the X server does not give the pointer's image; pointer checks skipped"
}

# key_holds KEY SECONDS WHAT: presses the key, notes the picture on the
# screen as HELD, and fails unless it is still there that many seconds on.
# The keys that hold a picture change nothing on the screen when pressed,
# so these waits are fixed.
key_holds() {
    xdotool key "$1"
    sleep 0.3 # a moment for the program to take the key
    look
    HELD=$SHOWN
    sleep "$2" # the picture must NOT change over this period
    look
    [ "$SHOWN" = "$HELD" ] || fail "$3: $HELD gave way to $SHOWN within $2 s"
}

# --- First run: the pictures of the default folder --------------------------
start_show 1
[ "$pointer_checked" -eq 0 ] || {
    wait_for "the pointer to be hidden over the show" pointer_is hidden
}
for name in a b c d; do
    wait_for "picture $name" showing "$name"
    expect_placement "$name"
    cp "$SHOT" "$E2E_WORK/picture-$name.png"
done
ok "a, b, c and d shown one by one, each fitted and centred on black"

wait_for "the folder list in C:\\TEST.TXT" test_txt_holds \
    "$horses_c\\" "$horses_c\\Second\\" "$horses_c\\Second\\Third\\"
ok "C:\\TEST.TXT lists the default folder and the folders below it"

# The show wraps: after d comes a again.
wait_for "picture a again after d" showing a
ok "the show starts over after the last picture"

# Up: the delay grows to 2 s and the slide timer restarts about 2 s after
# the key, so the picture stays for some 4 s where it stayed for 1 s.
wait_for "the next picture" showing_other_than a
key_holds Up 1.7 "Up (delay 1 s, restart 2 s)"
cp "$SHOT" "$E2E_WORK/up.png"
wait_for "the show to go on after Up" showing_other_than "$HELD"
ok "Up holds the picture for the restart, then the show goes on"

# Space: the show stops on the picture it shows.
wait_for "the next picture" showing_other_than "$SHOWN"
key_holds space 5 "Space"
cp "$SHOT" "$E2E_WORK/paused.png"
ok "Space pauses the show"

# Up again: the show resumes (delay now 3 s).
xdotool key Up
wait_for "the show to resume after Up" showing_other_than "$HELD"
ok "Up resumes a paused show"

# Space pauses again after that resume.
key_holds space 4.5 "Space after a resume"
ok "Space pauses again after a resume"

# Enter: the chooser comes up, the show goes, the pointer shows again.
xdotool key Return
wait_for "the folder chooser" window_shown "$CHOOSER_TITLE"
wait_for "the slideshow window to go" window_gone "$SHOW_TITLE"
window_shown "$LAUNCHER_TITLE" && fail "the launcher came back with the chooser"
chooser=$(window_id "$CHOOSER_TITLE")
wait_settled "the chooser framed and settled" "$chooser"
wait_for "the chooser to have the keyboard" window_has_focus "$chooser"
xdotool mousemove $((WINDOW_X + WINDOW_WIDTH / 2)) $((WINDOW_Y + WINDOW_HEIGHT / 2))
[ "$pointer_checked" -eq 0 ] || {
    wait_for "the pointer to show over the chooser" pointer_is shown
}
take_shot
cp "$SHOT" "$E2E_WORK/chooser.png"
ok "Enter leaves the show for the chooser, pointer shown"

# In the folder list, highlight the last entry, Second, the only folder below
# horses; then Ok. The list's rows: C:\, Program files, marlenby, horses
# (the folder the chooser opens on, highlighted), Second.
folder_rows=5
# folder_row_point N: "X,Y" on the screen of the right end of row N, past
# any name.
folder_row_point() {
    local width x y
    read -r _ _ width _ <<<"$CHOOSER_FOLDERS"
    read -r x y < <(control_point "$chooser" "$CHOOSER_FOLDERS" $((width - 20)) \
        $((CHOOSER_FOLDER_ROW_TOP + $1 * CHOOSER_FOLDER_ROW_HEIGHT + CHOOSER_FOLDER_ROW_HEIGHT / 2)))
    echo "$x,$y"
}
# The rows' points, and below them that of the empty row after the last.
row_points=()
for row in $(seq 0 "$folder_rows"); do
    row_points+=("$(folder_row_point "$row")")
done
# highlighted_row N: a screenshot now shows row N of the folder list, and no
# other, highlighted: not in the colour of the empty row.
highlighted_row() {
    local colours row row_is want
    take_shot
    mapfile -t colours < <(pixels "$SHOT" "${row_points[@]}")
    E2E_SEEN=""
    for row in $(seq 0 $((folder_rows - 1))); do
        row_is=highlighted want=plain
        if colour_near "${colours[$row]}" "${colours[$folder_rows]}" 40; then
            row_is=plain
        fi
        [ "$row" -ne "$1" ] || want=highlighted
        E2E_SEEN+="row $row $row_is; "
        [ "$row_is" = "$want" ] || return 1
    done
}
wait_for "horses highlighted in the folder list" highlighted_row 3
click_control "$chooser" "$CHOOSER_FOLDERS" 60 $((CHOOSER_FOLDER_ROW_TOP + CHOOSER_FOLDER_ROW_HEIGHT / 2))
wait_for "C:\\ highlighted after a click on it" highlighted_row 0
xdotool key End
wait_for "Second highlighted after End" highlighted_row 4
cp "$SHOT" "$E2E_WORK/chooser-second.png"
click_control "$chooser" "$CHOOSER_OK"
wait_for "a new slideshow window after Ok" window_shown "$SHOW_TITLE"
wait_for "the chooser to go after Ok" window_gone "$CHOOSER_TITLE"
wait_for "picture d of the folder Second" showing d
expect_placement d
cp "$SHOT" "$E2E_WORK/second-show.png"
wait_for "the folder list of Second in C:\\TEST.TXT" test_txt_holds \
    "$horses_c\\Second\\" "$horses_c\\Second\\Third\\"
ok "Ok starts a new show of the highlighted folder"

# Only d is in that tree: the next ticks show it again and again.
sleep 2.5 # fixed: two ticks or more, over which the picture must NOT change
look
[ "$SHOWN" = d ] || fail "the show of Second shows $SHOWN"
[ "$pointer_checked" -eq 0 ] || {
    wait_for "the pointer to be hidden over the new show" pointer_is hidden
}
ok "the new show stays on Second's one picture, pointer hidden"

xdotool key Escape
expect_exit "Esc"
ok "Esc ends the program"

# --- A click on the picture ends the program ---------------------------------
start_show 1
wait_for "picture a" showing a
xdotool mousemove 512 384 click 1
expect_exit "a click on the picture"
ok "a click on the picture ends the program"

# --- A click on the black around it too -------------------------------------
start_show 1
wait_for "picture a" showing a
xdotool mousemove 60 60 click 1
expect_exit "a click on the black around the picture"
ok "a click on the black around the picture ends the program"

# --- A hostile folder ----------------------------------------------------------
# Besides two good pictures (a red, c blue): corrupt, zero-byte and truncated
# pictures, a FIFO named as a picture (opening it would wait for a writer for
# ever), a valid 30000 x 30000 PNG, symbolic links that loop, and names that
# hold a newline. The show keeps going from one good picture to the other,
# the program answers keys, and C:\TEST.TXT holds whole CR LF lines.
rm -rf "$horses"
mkdir -p "$horses/Sub"
convert -size 640x480 xc:'#ff0000' -quality 95 "$horses/a.jpg"
convert -size 600x1000 xc:'#0000ff' "$horses/Sub/c.gif"
head -c 4096 /dev/urandom >"$horses/corrupt.jpg"
: >"$horses/zero.gif"
convert -size 800x600 plasma:fractal -quality 90 "$E2E_WORK/whole.jpg"
head -c "$(($(stat -c %s "$E2E_WORK/whole.jpg") / 2))" "$E2E_WORK/whole.jpg" >"$horses/truncated.jpg"
mkfifo "$horses/fifo.jpg"
python3 "$(dirname "$0")/huge_png.py" 30000 30000 "$horses/huge.jpg"
ln -s loop.jpg "$horses/loop.jpg"
ln -s . "$horses/Sub/Again"
ln -s ../.. "$horses/Sub/Up"
cp "$horses/a.jpg" "$horses/new"$'\n'"line.jpg"
mkdir -p "$horses/Bad"$'\n'"Folder"
cp "$horses/a.jpg" "$horses/Bad"$'\n'"Folder/inside.jpg"

# Whole lines: the file ends in CR LF and every LF follows a CR.
test_txt_whole_lines() {
    local list="$MARLENBY_DRIVE_C/TEST.TXT"
    [ -s "$list" ] && [ "$(tail -c 2 "$list" | od -An -c | tr -d ' ')" = '\r\n' ] &&
        [ "$(tr -cd '\n' <"$list" | wc -c)" -eq "$(grep -c $'\r$' "$list")" ]
}

log_before=$(stat -c %s "$E2E_WORK/program.log")
start_show 1
for round in 1 2; do
    wait_for -t 30 "the red picture among the hostile files (round $round)" showing a
    wait_for -t 30 "the blue picture among the hostile files (round $round)" showing c
done
cp "$SHOT" "$E2E_WORK/hostile.png"
wait_for "whole CR LF lines in C:\\TEST.TXT" test_txt_whole_lines
ok "the show goes on through a hostile folder, and C:\\TEST.TXT holds whole lines"

# Responsive: Space pauses at once, Up resumes, Esc ends.
key_holds space 3 "Space over the hostile folder"
xdotool key Up
wait_for "the show to resume over the hostile folder" showing_other_than "$HELD"
xdotool key Escape
expect_exit "Esc over the hostile folder"
written=$(tail -c +$((log_before + 1)) "$E2E_WORK/program.log")
[ -z "$written" ] || fail "the program wrote: ${written:0:400}"
ok "over the hostile folder the program answers Space, Up and Esc, and writes nothing"

echo "$passed passed, 0 failed"
