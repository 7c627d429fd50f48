#!/usr/bin/env bash
# Cross-builds the plain C++ layers (no Qt) and their tests for 64-bit Windows with
# MinGW-w64, runs each test program once under Wine and prints "N passed, N failed".
# Installs the cross compiler, Wine and GoogleTest's sources when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${HALVANE_WINDOWS_BUILD_DIR:-$root/build-windows}

packages=(g++-mingw-w64-x86-64-posix wine64 googletest ninja-build cmake ccache libfmt-dev libsimpleini-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane-ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DHALVANE_WITH_QT=OFF -DHALVANE_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" --parallel "${HALVANE_JOBS:-$(nproc)}"

# One Wine prefix and one wineserver for every test program: starting them once saves
# seconds per program.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$build_dir/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
[ -d "$WINEPREFIX/drive_c" ] || "$wine" wineboot --init >/dev/null 2>&1

passed=0
failed=0
failed_programs=()
logs=$build_dir/windows-test-logs
mkdir -p "$logs"
while IFS= read -r program; do
  name=$(basename "$program" .exe)
  log=$logs/$name.log
  # A Wine launch that prints nothing at all never reached the test program: one retry.
  for attempt in 1 2; do
    (cd "$(dirname "$program")" && "$wine" "$program" --gtest_brief=1 >"$log" 2>&1) && status=0 || status=$?
    [ -s "$log" ] && break
  done
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  ran=${ran:-0}
  bad=${bad:-0}
  if [ "$status" -ne 0 ] || [ "$ran" -eq 0 ]; then
    # A crash or a program that ran nothing counts as one failure beyond what it reported.
    [ "$bad" -gt 0 ] || bad=1
    failed_programs+=("$name (exit $status, log $log)")
  fi
  passed=$((passed + ran - (bad > ran ? ran : bad)))
  failed=$((failed + bad))
  printf '%-40s %4d run, %d failed\n' "$name" "$ran" "$bad"
done < <(find "$build_dir/tests" -name '*_tests.exe' ! -name '*soak*' | sort)

echo "Windows (Wine): $passed passed, $failed failed"
for p in "${failed_programs[@]}"; do echo "  failed: $p"; done
[ "$failed" -eq 0 ]
