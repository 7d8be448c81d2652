#!/usr/bin/env bash
# The Debian package installs on the system with apt-get, the installed
# program starts under Xvfb and shows its launcher, its first start fills
# the picture folder from the installed samples, and apt-get remove takes
# every installed file away again.
#
# It changes the system, so it runs only where CI=true and as root (the
# continuous integration machine); anywhere else it is skipped.
#   deb_package_test.sh BUILD_FOLDER
source "$(dirname "$0")/lib.sh"
build=${1:?path to the build folder}

[ "${CI:-}" = true ] || skip "installs a package system-wide: runs only where CI=true"
[ "$(id -u)" -eq 0 ] || skip "apt-get install needs root"
for tool in apt-get dpkg dpkg-query cpack dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if dpkg-query -W -f='${Status}' marlenby 2>/dev/null | grep -q ' installed$'; then
    skip "a marlenby package is installed already; it is left alone"
fi

e2e_start # Xvfb, openbox, a drive C of our own; skips without the X tools
installed=
deb_cleanup() {
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq marlenby >/dev/null 2>&1 || true
    fi
    e2e_cleanup
}
trap deb_cleanup EXIT

build_deb "$build" "$E2E_WORK"
pass "built ${DEB##*/}"

installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >"$E2E_WORK/apt-install.log" 2>&1 ||
    { cat "$E2E_WORK/apt-install.log" >&2; fail "apt-get install ${DEB##*/} failed"; }
dpkg-query -W -f='${Status} ${Version}' marlenby | grep -qx "install ok installed $VERSION" ||
    fail "marlenby $VERSION is not installed: $(dpkg-query -W -f='${Status} ${Version}' marlenby)"
dpkg-query -L marlenby >"$E2E_WORK/files.txt"
for path in /usr/bin/marlenby "/usr/share/applications/$APP_ID.desktop" \
    "/usr/share/metainfo/$APP_ID.metainfo.xml" /usr/share/icons/hicolor/256x256/apps/marlenby.png \
    /usr/share/marlenby/samples/readme.txt; do
    [ -e "$path" ] || fail "$path is missing after the installation"
    grep -qxF "$path" "$E2E_WORK/files.txt" || fail "$path is not listed as the package's"
done
[ -x /usr/bin/marlenby ] || fail "/usr/bin/marlenby is not executable"
pass "apt-get installed marlenby $VERSION with its files under /usr"

# The installed program, started as from the menu, on a drive C with nothing
# on it yet.
horses="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
e2e_launch /usr/bin/marlenby
wait_for "the launcher" window_id "Velquist Dunmoray 1 with viewer"
pass "the installed program shows its launcher"
[ -d "$horses" ] || fail "no picture folder after the first start"
diff -r /usr/share/marlenby/samples "$horses" >&2 ||
    fail "the picture folder is not a copy of the installed samples"
pass "the first start made the picture folder from the installed samples"

kill "$PROGRAM_PID"
wait "$PROGRAM_PID" 2>/dev/null || true
PROGRAM_PID=

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq marlenby >"$E2E_WORK/apt-remove.log" 2>&1 ||
    { cat "$E2E_WORK/apt-remove.log" >&2; fail "apt-get remove marlenby failed"; }
installed=
if dpkg-query -W -f='${Status}' marlenby 2>/dev/null | grep -q ' installed$'; then
    fail "marlenby is still installed after apt-get remove"
fi
left=()
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder may stay only when another package shares it.
        dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$E2E_WORK/files.txt"
[ ${#left[@]} -eq 0 ] || fail "left behind by apt-get remove: ${left[*]}"
[ -d "$horses" ] || fail "removing the package took the user's picture folder"
pass "apt-get remove left no installed file behind (the user's pictures stay)"
