#!/usr/bin/env bash
# `cpack -G DEB` makes marlenby_1.07_<architecture>.deb: its control fields
# (version, section, maintainer, description, the dependencies worked out
# from the linked libraries plus the plugins and fonts) and its files, all
# under /usr. Builds the package in a temporary folder and installs nothing.
#   deb_contents_test.sh BUILD_FOLDER
source "$(dirname "$0")/lib.sh"
build=${1:?path to the build folder}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (./test.sh installs dpkg-dev)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_deb "$build" "$work"

architecture=$(dpkg --print-architecture)
[ "${DEB##*/}" = "marlenby_${VERSION}_${architecture}.deb" ] || fail "package named ${DEB##*/}"
pass "package file ${DEB##*/}"

field() {
    dpkg-deb -f "$DEB" "$1"
}
[ "$(field Package)" = marlenby ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^Quorlind\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
if [ -z "$(head -n 1 <<<"$description")" ] || [ "$(wc -l <<<"$description")" -lt 2 ]; then
    fail "Description needs a summary line and a long description: '$description'"
fi
pass "control fields: package, version, architecture, section, maintainer, description"

# Dependencies: the Qt libraries the program links and the libraries of
# colour and picture formats, found by dpkg-shlibdeps (with versions), and
# what the program loads at run time.
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 liblcms2-2 \
    libjpeg62-turbo libpng16-16 libexif12 libwebpdemux2 libgif7 \
    qt6-image-formats-plugins qt6-qpa-plugins qt6-wayland fonts-liberation; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[[ "$depends" == *"libqt6core6 (>="* ]] || fail "no versioned Qt dependency from the libraries: $depends"
pass "Depends: $depends"

# The files, all under /usr, the program executable and owned by root.
contents=$(dpkg-deb -c "$DEB")
diff -u <(expected_files | sed 's|^|usr/|') \
    <(awk '$1 !~ /^d/ { sub(/^[^.]*\.\//, ""); print }' <<<"$contents" | LC_ALL=C sort) >&2 ||
    fail "the package's files are not the expected ones (diff above)"
grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/marlenby$' <<<"$contents" ||
    fail "usr/bin/marlenby is not an executable owned by root: $(grep usr/bin/marlenby <<<"$contents")"
if awk '{ print $2 }' <<<"$contents" | grep -qvx root/root; then
    fail "files not owned by root"
fi
pass "package files: the installed tree under /usr"
