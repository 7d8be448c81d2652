# The pictures of the show tests and where each must land on the 1024 x 768
# screen, told apart on screenshots. Needs MARLENBY_DRIVE_C, E2E_WORK and the
# display's screenshot command.
# shellcheck shell=bash disable=SC2034 # its names are for the scripts sourcing it

# make_show_pictures: C:\Program files\marlenby\horses (as $horses): a
# smaller than the screen, b larger both ways, c portrait and too tall;
# Second holds d alone; Third is empty.
make_show_pictures() {
    horses="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
    horses_c='C:\Program files\marlenby\horses' # as the program names it
    mkdir -p "$horses/Second/Third"
    convert -size 640x480 xc:'#ff0000' -quality 95 "$horses/a.jpg"
    convert -size 1600x1600 xc:'#00ff00' -type TrueColor "BMP3:$horses/b.bmp"
    convert -size 600x1000 xc:'#0000ff' "$horses/c.gif"
    convert -size 400x300 xc:'#ff00ff' -quality 95 "$horses/Second/d.jpeg"
}

# Where each picture shows on the 1024 x 768 screen: its colour and the
# first and last pixel columns and rows.
#   a 640 x 480, natural size: (1024 - 640) / 2 = 192, (768 - 480) / 2 = 144.
#   b 1600 x 1600: width first to 1024 x 1024, then height to 768 x 768.
#   c 600 x 1000: height to 768, width 600 * 768 / 1000 = 460.8 from 281.6.
#   d 400 x 300, natural size.
declare -A colour=([a]=ff0000 [b]=00ff00 [c]=0000ff [d]=ff00ff)
declare -A area=([a]="192 144 831 623" [b]="128 0 895 767" [c]="282 0 741 767"
    [d]="312 234 711 533")
# JPEG shifts a solid colour a little.
readonly colour_tolerance=40

# --- Screenshots ------------------------------------------------------------
shot_count=0
SHOT=""
take_shot() {
    shot_count=$((shot_count + 1))
    SHOT="$E2E_WORK/shot-$(printf %03d "$shot_count").png"
    screenshot "$SHOT"
}

# The picture a screenshot shows, by the colour at the screen's centre (every
# picture covers it): a, b, c, d, black or other.
picture_in() {
    local centre name
    centre=$(pixel "$1" 512 384)
    for name in a b c d; do
        if colour_near "$centre" "${colour[$name]}" "$colour_tolerance"; then
            echo "$name"
            return
        fi
    done
    colour_near "$centre" 000000 8 && echo black || echo "other ($centre)"
}

# SHOWN: the picture on the screen now; SHOT: its screenshot.
SHOWN=""
look() {
    take_shot
    SHOWN=$(picture_in "$SHOT")
}

showing() {
    look
    E2E_SEEN=$SHOWN
    [ "$SHOWN" = "$1" ]
}

showing_other_than() {
    look
    E2E_SEEN=$SHOWN
    case $SHOWN in a | b | c | d) [ "$SHOWN" != "$1" ] ;; *) return 1 ;; esac
}

# expect_placement NAME: the last screenshot shows the picture exactly over
# its area: its colour a little inside each edge and in each corner, black a
# little outside each edge that is not the screen's.
expect_placement() {
    local name=$1 l t r b
    read -r l t r b <<<"${area[$name]}"
    local mx=$(((l + r) / 2)) my=$(((t + b) / 2)) in=2 out=3
    expect_pixels "$SHOT" "${colour[$name]}" "$colour_tolerance" "$name inside its edges" \
        "$((l + in)),$my" "$((r - in)),$my" "$mx,$((t + in))" "$mx,$((b - in))" \
        "$((l + in)),$((t + in))" "$((r - in)),$((t + in))" \
        "$((l + in)),$((b - in))" "$((r - in)),$((b - in))"
    local outside=()
    [ $((l - out)) -lt 0 ] || outside+=("$((l - out)),$my" "$((l - out)),$((t + in))" "0,$my")
    [ $((r + out)) -gt 1023 ] || outside+=("$((r + out)),$my" "$((r + out)),$((b - in))" "1023,$my")
    [ $((t - out)) -lt 0 ] || outside+=("$mx,$((t - out))" "$((l + in)),$((t - out))" "$mx,0")
    [ $((b + out)) -gt 767 ] || outside+=("$mx,$((b + out))" "$((r - in)),$((b + out))" "$mx,767")
    [ ${#outside[@]} -eq 0 ] ||
        expect_pixels "$SHOT" 000000 8 "black around $name" "${outside[@]}"
}
