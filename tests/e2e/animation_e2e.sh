#!/usr/bin/env bash
# Animations during their time on screen, at "2" seconds a picture: a GIF
# that loops for ever plays its frames (and goes on playing while Space
# holds the show), its transparent square shows the show's black; a GIF
# that plays once holds its last frame until the next picture; a GIF cut
# short shows its good frames and the next picture comes on time; and the
# program writes nothing.
#   animation_e2e.sh PATH_TO_MARLENBY
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
program=${1:?path to the marlenby program}

pillow_python=$(pillow_python)
[ -n "$pillow_python" ] || {
    echo "SKIP: Pillow is not installed (./test.sh installs python3-pil)"
    exit "$E2E_SKIP"
}

e2e_start

# a: red, green, blue for ever, a transparent square at (20, 20) to (59, 59);
# b: cyan, magenta, yellow once; c: orange, purple, then white cut short.
# Each 640 x 480, at 200 ms a frame, shown from (192, 144).
horses="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
mkdir -p "$horses"
"$pillow_python" "$(dirname "$0")/animations.py" "$horses"
declare -A frame_colour=([a0]=ff0000 [a1]=00ff00 [a2]=0000ff [b0]=00ffff [b1]=ff00ff [b2]=ffff00
    [c0]=ff8000 [c1]=8000ff [c2]=ffffff)

# SHOWN: the frame at the screen's centre in a screenshot taken now ("a1",
# "b2"... or "black", "other"); HOLE: the colour inside a's transparent
# square.
SHOWN="" HOLE=""
look() {
    local shot="$E2E_WORK/shot.png" centre key
    screenshot "$shot"
    read -r centre HOLE <<<"$(pixels "$shot" 512,384 232,184 | tr '\n' ' ')"
    for key in "${!frame_colour[@]}"; do
        if colour_near "$centre" "${frame_colour[$key]}" 8; then
            SHOWN=$key
            return
        fi
    done
    colour_near "$centre" 000000 8 && SHOWN=black || SHOWN="other ($centre)"
}

showing() {
    look
    E2E_SEEN=$SHOWN
    [ "${SHOWN:0:1}" = "$1" ]
}

# watch PICTURE: looks again and again while the picture is on the screen,
# for at most 4 s; SEEN_FRAMES: the frames seen, in order, repeats merged.
watch() {
    local deadline=$((SECONDS + 4))
    SEEN_FRAMES=""
    look
    while [ "${SHOWN:0:1}" = "$1" ] && [ "$SECONDS" -lt "$deadline" ]; do
        [ "${SEEN_FRAMES##* }" = "$SHOWN" ] || SEEN_FRAMES+=" $SHOWN"
        [ "$1" != a ] || colour_near "$HOLE" 000000 8 ||
            fail "a's transparent square shows $HOLE, not the show's black"
        look
    done
}

start_show 2

# --- a loops for ever ----------------------------------------------------------
wait_for "the animation a" showing a
watch a
distinct=$(tr ' ' '\n' <<<"$SEEN_FRAMES" | sort -u | grep -c .)
[ "$distinct" -ge 2 ] || fail "a showed only$SEEN_FRAMES during its time"
ok "a plays its frames during its time on screen:$SEEN_FRAMES; its transparent square is black"

# --- b plays once and holds its last frame ----------------------------------
[ "${SHOWN:0:1}" = b ] || wait_for "the animation b" showing b
watch b
held=${SEEN_FRAMES#*b2}
[[ "$SEEN_FRAMES" == *b2* ]] || fail "b never showed its last frame:$SEEN_FRAMES"
[ -z "$held" ] || fail "b went on after its last frame:$SEEN_FRAMES"
ok "b plays once and holds its last frame:$SEEN_FRAMES"

# --- c, cut short: its good frames, then the next picture on time -----------
[ "${SHOWN:0:1}" = c ] || wait_for "the animation c" showing c
c_since=${EPOCHREALTIME/./}
watch c
[[ "$SEEN_FRAMES" == *c0* || "$SEEN_FRAMES" == *c1* ]] ||
    fail "c showed none of its good frames:$SEEN_FRAMES"
wait_for -t 4 "the picture after c" showing a
c_shown=$(((${EPOCHREALTIME/./} - c_since) / 1000))
ok "c cut short shows its good frames:$SEEN_FRAMES; the next picture came $c_shown ms after c was seen"

# --- Space holds the show on a, which plays on ------------------------------
xdotool key space
sleep 2.5 # the show must NOT move on over this time
watch a
distinct=$(tr ' ' '\n' <<<"$SEEN_FRAMES" | sort -u | grep -c .)
[ "${SHOWN:0:1}" = a ] || fail "Space did not hold the show on a: $SHOWN came"
[ "$distinct" -ge 2 ] || fail "a stood still while the show was held:$SEEN_FRAMES"
ok "Space holds the show on a, and a plays on:$SEEN_FRAMES"

xdotool key Escape
wait_for "the program to end after Esc" program_ended "$PROGRAM_PID"
wait "$PROGRAM_PID" || fail "the program ended with status $?"
PROGRAM_PID=""
written=$(cat "$E2E_WORK/program.log")
[ -z "$written" ] || fail "the program wrote: ${written:0:400}"
ok "Esc ends the program, which wrote nothing"

echo "$passed passed, 0 failed"
