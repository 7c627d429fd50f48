#!/usr/bin/env bash
# Installs what is missing, builds, and runs the test suite (heavy suites stay out).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${HALVANE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -LE 'soak|fuzz' "$@"
