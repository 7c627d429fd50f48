#!/usr/bin/env bash
# Takes the user guide's pictures anew from the real windows (against halvane-sim, on Qt's
# offscreen platform) into docs/images, from which the build writes the guide's PDF. Run
# it after a change to a window the guide shows, then look at the pictures and commit them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${HALVANE_BUILD_DIR:-$root/build}
cmake --build "$build_dir" --target guide_screenshots_tests
HALVANE_GUIDE_IMAGES=$root/docs/images QT_QPA_PLATFORM=offscreen \
  "$build_dir/tests/guide/guide_screenshots_tests"
echo "The guide's pictures are in $root/docs/images"
