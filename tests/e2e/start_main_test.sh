#!/usr/bin/env bash
# The main job without a display: the simulator runs at the rate the program folder
# remembers (115200 in a fresh folder), and halvane-cli reaches it at that rate.
set -euo pipefail
root=$1
export HALVANE_BUILD_DIR=$2
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d "${TMPDIR:-/tmp}/halvane-start-main.XXXXXX")
trap 'rm -rf "$work"' EXIT

run_job() { # folder, expected rate
  mkdir -p "$1"
  export HALVANE_HOME=$1 HALVANE_SIM_PORT=$1/sim-port
  local out=$1/out.txt
  if ! "$root/scripts/start-main.sh" >"$out" 2>&1; then
    echo "start-main failed:"; cat "$out"; exit 1
  fi
  grep -q "Simulated CTD on .* ($2 baud" "$out" || { echo "not at $2 baud:"; cat "$out"; exit 1; }
  grep -q "KORVA CTD" "$out" || { echo "the instrument was not identified:"; cat "$out"; exit 1; }
  ls "$1"/Data/*_simulator.000 >/dev/null || { echo "nothing recorded:"; cat "$out"; exit 1; }
}

run_job "$work/fresh" 115200

mkdir -p "$work/stored/Setup"
printf '[Display]\r\nIndex=1\r\n[Instrument]\r\nComPort=1\r\nBaudRate=57600\r\nCommsMode=RS232\r\n' \
  >"$work/stored/Setup/HALVANE.INI"
run_job "$work/stored" 57600
echo "start-main: both rates reached"
