#!/usr/bin/env bash
# Makes the Debian package from the build and checks that it carries the four programs,
# the desktop integration and the guide, and depends on the libraries they need.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/halvane_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package halvane_${version}_*.deb"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/halvane /usr/bin/brinewise /usr/bin/halvane-cli /usr/bin/halvane-sim \
    /usr/share/applications/com.ostrevan.Halvane.desktop \
    /usr/share/applications/com.ostrevan.Brinewise.desktop \
    /usr/share/metainfo/com.ostrevan.Halvane.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/com.ostrevan.Halvane.svg \
    /usr/share/icons/hicolor/48x48/apps/com.ostrevan.Brinewise.png \
    /usr/share/mime/packages/halvane-data.xml \
    /usr/share/halvane/Manuals/Halvane.pdf; do
  grep -qx "$path" "$work/contents" || fail "$path is not in the package"
done
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libqt6widgets6 libqt6serialport6 lrzsz; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
echo "package: $(basename "$deb") holds the programs; Depends: $depends"
