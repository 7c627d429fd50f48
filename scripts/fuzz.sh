#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehavior-
# Sanitizer in a build folder of their own and runs each for a given time, starting from
# seeds made by the project's generators. Prints executions, executions per second and
# findings per target; exits 1 when any target found something.
#
#   scripts/fuzz.sh [--minutes N | --seconds N] [--target NAME]... [--build-dir DIR] [--no-build]
#
# Findings (crash-*, leak-*, timeout-*, oom-*) land in BUILD_DIR/fuzz-findings/TARGET/,
# the growing corpus in BUILD_DIR/fuzz-corpus/TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build-fuzz
seconds=60
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --target) targets+=("$2"); shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
all_targets=(fuzz_acquisition fuzz_translate fuzz_convert fuzz_protocol_replies fuzz_zmodem fuzz_settings)
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

if [ "$build" = 1 ]; then
  # clang and its fuzzer runtime are needed only here, not by the normal build.
  missing=()
  for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ] && command -v apt-get >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  if [ ! -f "$build_dir/build.ninja" ]; then
    # Assertions stay on; only the fuzz targets and what they link are built.
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHALVANE_BUILD_FUZZ=ON \
      -DHALVANE_BUILD_TESTS=OFF -DHALVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
  fi
  cmake --build "$build_dir" --parallel "${HALVANE_JOBS:-$(nproc)}" --target fuzz_seeds "${targets[@]}"
fi

seeds=$build_dir/fuzz-seeds
if [ ! -d "$seeds" ] || [ "$build" = 1 ]; then
  rm -rf "$seeds"
  "$build_dir/fuzz/fuzz_seeds" "$seeds"
fi

status=0
printf '%-24s %12s %10s %9s\n' target executions execs/s findings
for target in "${targets[@]}"; do
  binary=$build_dir/fuzz/$target
  corpus=$build_dir/fuzz-corpus/$target
  findings=$build_dir/fuzz-findings/$target
  log=$build_dir/fuzz-logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")" "$seeds/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  before=$(find "$findings" -type f | wc -l)
  # Targets whose code under test only reads files by name write each input there.
  scratch_base=/dev/shm
  [ -d "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
  export HALVANE_FUZZ_SCRATCH=$scratch_base/halvane-fuzz-$$-$target
  # A finding stops libFuzzer with a non-zero status; the table below reports it.
  "$binary" "${options[@]}" "$corpus" "$seeds/$target" >"$log" 2>&1 || true
  rm -rf "$HALVANE_FUZZ_SCRATCH"
  after=$(find "$findings" -type f | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(( after - before ))
  note=""
  if [ -z "$runs" ]; then
    note="  (did not finish; see $log)"
    status=1
  elif [ "$found" -gt 0 ]; then
    note="  (see $findings and $log)"
    status=1
  elif [ "${rate:-0}" -lt 1000 ]; then
    note="  (below 1000 execs/s)"
  fi
  printf '%-24s %12s %10s %9s%s\n' "$target" "${runs:--}" "${rate:--}" "$found" "$note"
done
exit $status
