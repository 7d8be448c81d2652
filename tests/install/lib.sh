# Helpers of the installation tests.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

readonly APP_ID=io.github.quorlind.marlenby
readonly VERSION=1.07
readonly ICON_SIZES=(16 32 48 64 128 256)

skip() {
    echo "SKIP: $*"
    exit "$E2E_SKIP"
}

# The files an installation puts under its prefix, one a line, sorted.
expected_files() {
    {
        echo bin/marlenby
        echo "share/applications/$APP_ID.desktop"
        echo "share/metainfo/$APP_ID.metainfo.xml"
        echo share/doc/marlenby/copyright
        local size
        for size in "${ICON_SIZES[@]}"; do
            echo "share/icons/hicolor/${size}x${size}/apps/marlenby.png"
        done
        (cd "$E2E_ROOT/assets/samples" && find . -type f | sed 's|^\./|share/marlenby/samples/|')
    } | LC_ALL=C sort
}

# installed_files FOLDER: the files and links under a folder, relative to it,
# one a line, sorted.
installed_files() {
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# png_size FILE: "WIDTH HEIGHT" of a PNG picture; fails for anything else.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{ print $1, $2 }'
}

# check_layout PREFIX: the installed tree under PREFIX, file by file, and
# what the menu entry and the AppStream data say.
check_layout() {
    local prefix=$1
    diff -u <(expected_files) <(installed_files "$prefix") >&2 ||
        fail "the files under $prefix are not the expected ones (diff above)"
    [ -x "$prefix/bin/marlenby" ] || fail "bin/marlenby is not executable"
    pass "the installed files are exactly the expected ones"

    local size
    for size in "${ICON_SIZES[@]}"; do
        local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/marlenby.png"
        [ "$(png_size "$icon")" = "$size $size" ] ||
            fail "$icon is not a $size x $size PNG picture ($(png_size "$icon" || echo "not PNG"))"
    done
    pass "icons: ${ICON_SIZES[*]} pixels square, PNG"

    diff -r "$E2E_ROOT/assets/samples" "$prefix/share/marlenby/samples" >&2 ||
        fail "the installed samples differ from assets/samples"
    pass "the sample tree is installed as it is"

    local desktop="$prefix/share/applications/$APP_ID.desktop" line
    for line in "Type=Application" "Name=marlenby" "Exec=marlenby" "Icon=marlenby" \
        "Terminal=false" "Categories=Graphics;Viewer;"; do
        grep -qxF "$line" "$desktop" || fail "the desktop entry has no line '$line'"
    done
    grep -q '^Comment=.' "$desktop" || fail "the desktop entry has no comment"
    pass "desktop entry: name, comment, program without arguments, icon, categories"

    local metainfo="$prefix/share/metainfo/$APP_ID.metainfo.xml"
    for line in "<id>$APP_ID</id>" "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" \
        "<project_license>MIT</project_license>" "<metadata_license>CC0-1.0</metadata_license>" \
        "<release version=\"$VERSION\" date=\"" "<binary>marlenby</binary>"; do
        grep -qF "$line" "$metainfo" || fail "the AppStream data have no '$line'"
    done
    if grep -v '<!--' "$metainfo" | grep -q '@'; then
        fail "the AppStream data hold an unfilled @VARIABLE@"
    fi
    pass "AppStream data: id, launchable, licenses, release $VERSION"
}

# build_deb BUILD_FOLDER OUT_FOLDER: the Debian package of the build, made in
# OUT_FOLDER (the build folder itself gets no package); sets DEB.
build_deb() {
    local build=$1 out=$2
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
        { cat "$out/cpack.log" >&2; fail "cpack -G DEB failed"; }
    local debs=("$out"/marlenby_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        cat "$out/cpack.log" >&2
        fail "cpack made no single marlenby_*.deb in $out"
    fi
    # shellcheck disable=SC2034 # read by the scripts that source this file
    DEB=${debs[0]}
}
