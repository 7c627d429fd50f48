#!/usr/bin/env bash
# Builds the Debian package of Halvane, Brinewise, halvane-cli and halvane-sim into
# ./package (or the folder given): installs what is missing, builds, then runs CPack.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/package}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
mkdir -p "$out"
build_dir=${HALVANE_BUILD_DIR:-$root/build}
(cd "$build_dir" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/halvane_*.deb | head -n 1)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
