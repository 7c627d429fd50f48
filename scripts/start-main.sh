#!/usr/bin/env bash
# Starts the main job from an existing build: the calculator, on the real display when
# there is one, otherwise under Xvfb (or Qt's offscreen platform when Xvfb is missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${HALVANE_BUILD_DIR:-$root/build}
program=("$build_dir/src/brinewise/brinewise" "$@")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${program[@]}"
elif command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a "${program[@]}"
else
  QT_QPA_PLATFORM=offscreen exec "${program[@]}"
fi
