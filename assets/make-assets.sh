#!/usr/bin/env bash
# Draws marlenby's pictures into this folder:
#   launcher-photo.jpg           the launcher's background picture
#   marlenby.ico, icons/*.png    the window icon (and larger sizes for desktop menus)
#   chooser.ico                  the folder chooser's icon
#   pointer-32.png, -16.png      the slideshow's mouse pointer, pointer-hotspot.txt
#   samples/                     pictures copied into a new default picture folder
# Needs ImageMagick 6 or 7 (convert, identify) and python3. The drawing itself
# lives in draw_assets.py beside this script.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in convert identify python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-assets.sh: '$tool' is needed but was not found" >&2
        exit 1
    fi
done

# Fixed environment so that fonts, numbers and text come out the same each run.
export LC_ALL=C
export MAGICK_THREAD_LIMIT=1
export OMP_NUM_THREADS=1

start=$SECONDS
python3 "$here/draw_assets.py" "$here"

echo
identify -format '%f  %wx%h  %m  %[interlace]\n' \
    "$here/launcher-photo.jpg" "$here/marlenby.ico" "$here/chooser.ico" \
    "$here/pointer-32.png" "$here/pointer-16.png"
echo "pointer hot spots (size x y):"
cat "$here/pointer-hotspot.txt"
echo "samples: $(du -sh "$here/samples" | cut -f1)"
echo "done in $((SECONDS - start)) s"
