#!/usr/bin/env bash
# Installs the build into a staging folder and checks what a desktop and a user get:
# valid desktop entries, AppStream metadata and MIME type, the icons, programs that answer
# --version / --help without a display, and the user guide (pages and pictures) found by
# the installed program.
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

for program in halvane brinewise halvane-cli halvane-sim; do
  [ -x "$stage/bin/$program" ] || fail "$program not installed"
done
for id in com.ostrevan.Halvane com.ostrevan.Brinewise; do
  desktop-file-validate "$stage/share/applications/$id.desktop" || fail "$id.desktop"
  appstreamcli validate --no-net --explain "$stage/share/metainfo/$id.metainfo.xml" ||
    fail "$id.metainfo.xml"
  grep -q "release version=\"$version\"" "$stage/share/metainfo/$id.metainfo.xml" ||
    fail "$id.metainfo.xml does not name version $version"
  [ -s "$stage/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$id.svg"
  for size in 16 32 48 256; do
    png=$stage/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$png" ] || fail "$png"
    # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
  done
done

# The MIME type parses, and its globs reach the database a desktop reads.
update-mime-database "$stage/share/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "MIME type"; }
if grep -qi -E 'error|warning' "$work/mime.log"; then cat "$work/mime.log"; fail "MIME type"; fi
grep -q 'application/x-halvane-data:\*\.000' "$stage/share/mime/globs2" || fail "MIME glob"

# No display needed for the programs' own help and versions.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
"${no_display[@]}" "$stage/bin/halvane-cli" --version | grep -qx "halvane-cli $version" || fail "halvane-cli --version"
"${no_display[@]}" "$stage/bin/halvane-sim" --version | grep -qx "halvane-sim $version" || fail "halvane-sim --version"
"${no_display[@]}" "$stage/bin/halvane" --help >"$work/help.txt" || fail "halvane --help"
grep -q "^Usage: halvane " "$work/help.txt" && grep -q -- "--port" "$work/help.txt" || fail "halvane --help: $(cat "$work/help.txt")"
"${no_display[@]}" "$stage/bin/halvane" --version | grep -q "Halvane Version $version" || fail "halvane --version"

# The installed program finds the guide in the data folder and puts it in the program
# folder's "Manuals", where the Manuals menu opens it.
guide=$stage/share/halvane/Manuals/Halvane.pdf
head -c 5 "$guide" | grep -q '%PDF-' || fail "installed guide is not a PDF"
# The whole guide with its pictures, not a stub.
pages=$(pdfinfo "$guide" | awk '/^Pages:/ {print $2}')
pictures=$(pdfimages -list "$guide" | awk 'NR > 2 && $3 == "image"' | wc -l)
[ "$pages" -ge 10 ] && [ "$pictures" -ge 10 ] || fail "installed guide: $pages pages, $pictures pictures"
HALVANE_HOME=$work/home QT_QPA_PLATFORM=offscreen "$stage/bin/halvane" --quit-after 300 >/dev/null 2>&1 ||
  fail "installed halvane did not start and close"
cmp -s "$guide" "$work/home/Manuals/Halvane.pdf" || fail "the installed guide did not reach the program folder"
echo "install: all checks passed"
