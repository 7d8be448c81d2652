#!/usr/bin/env bash
# Puts the sample pictures into the default picture folder,
# "C:\Program files\marlenby\horses", when that folder does not exist yet.
# A folder that exists is the user's: it is never touched.
#   scripts/prepare-pictures.sh [SAMPLES_FOLDER]
set -euo pipefail
samples=${1:-"$(cd "$(dirname "$0")/.." && pwd)/assets/samples"}
drive_c=${MARLENBY_DRIVE_C:-"${XDG_DATA_HOME:-$HOME/.local/share}/marlenby/drive_c"}

# Drive C's folders resolve without regard to case, as on Windows: reuse a
# "program files" or "Marlenby" folder that is already there.
resolve() {
    local parent=$1 name=$2 entry
    if [ ! -e "$parent/$name" ] && [ -d "$parent" ]; then
        for entry in "$parent"/*; do
            local base=${entry##*/}
            if [ -e "$entry" ] && [ "${base,,}" = "${name,,}" ]; then
                echo "$entry"
                return
            fi
        done
    fi
    echo "$parent/$name"
}

programs=$(resolve "$drive_c" "Program files")
marlenby=$(resolve "$programs" "marlenby")
horses=$(resolve "$marlenby" "horses")
if [ -e "$horses" ]; then
    echo "Picture folder: $horses (already there, left as it is)"
    exit 0
fi
mkdir -p "$horses"
cp -R "$samples"/. "$horses"/
echo "Picture folder: $horses (sample pictures copied)"
