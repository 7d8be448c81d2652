#!/usr/bin/env bash
# `cmake --install` lays out the program, its menu entry, icons, AppStream
# data, sample pictures and license under the prefix it is given, and nowhere
# else; the desktop checkers accept the installed files; and the installed
# program fills a new picture folder from the installed samples at its first
# start. Touches nothing outside a temporary folder.
#   install_tree_test.sh BUILD_FOLDER
source "$(dirname "$0")/lib.sh"
build=${1:?path to the build folder}

work=$(mktemp -d)
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_layout "$prefix"

# Another prefix, staged under DESTDIR as a packager does: everything lands
# under DESTDIR/prefix, with the same layout.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/marlenby-check \
    >"$work/stage.log" 2>&1 || { cat "$work/stage.log" >&2; fail "staged cmake --install failed"; }
[ "$(cd "$work/stage" && find . -mindepth 1 -maxdepth 2 | LC_ALL=C sort | tr '\n' ' ')" = \
    "./opt ./opt/marlenby-check " ] || fail "a staged install wrote outside its prefix"
diff -u <(expected_files) <(installed_files "$work/stage/opt/marlenby-check") >&2 ||
    fail "the staged install under /opt/marlenby-check differs"
pass "--prefix /opt/marlenby-check with DESTDIR honoured"

# The installed program must not look for libraries in the build folder.
if command -v readelf >/dev/null; then
    if readelf -d "$prefix/bin/marlenby" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "the installed program keeps a library path into the build folder"
    fi
    pass "no library path into the build folder"
fi

# A first start with a drive C of its own: the picture folder appears with the
# installed samples in it.
drive_c="$work/drive_c"
horses="$drive_c/Program files/marlenby/horses"
MARLENBY_DRIVE_C="$drive_c" QT_QPA_PLATFORM=offscreen "$prefix/bin/marlenby" \
    >"$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 1 200); do
    [ -d "$horses" ] && break
    kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "marlenby ended"; }
    sleep 0.1
done
[ -d "$horses" ] || { cat "$work/program.log" >&2; fail "no picture folder after the first start"; }
kill -0 "$program_pid" 2>/dev/null || fail "marlenby ended after making the picture folder"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
diff -r "$prefix/share/marlenby/samples" "$horses" >&2 ||
    fail "the picture folder is not a copy of the installed samples"
pass "the first start made the picture folder from the installed samples"

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (./test.sh installs it)"
done
desktop-file-validate "$prefix/share/applications/$APP_ID.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "appstreamcli rejects the AppStream data"
pass "desktop-file-validate and appstreamcli validate --no-net accept the installed files"
