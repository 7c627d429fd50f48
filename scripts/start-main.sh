#!/usr/bin/env bash
# Starts the main job from an existing build: a simulated CTD (family A, three files in
# its logger memory) on a pseudo-terminal, and Halvane with that port, so the whole
# program can be tried without an instrument. The simulator ends when Halvane closes.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the same job runs headless through
# halvane-cli: identify the instrument, read its configuration, record 10 s of data into
# the data folder and show what was recorded.
#
# HALVANE_HOME moves the program folder; arguments are passed on to halvane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${HALVANE_BUILD_DIR:-$root/build}
sim="$build_dir/src/sim/halvane-sim"
halvane="$build_dir/src/halvane/halvane"
cli="$build_dir/src/cli/halvane-cli"
for program in "$sim" "$halvane" "$cli"; do
  if [ ! -x "$program" ]; then
    echo "start-main: $program is missing; build first (./scripts/build.sh)" >&2
    exit 1
  fi
done

# A stable port name to type into the wizard; a second job at the same time gets its own.
port_link=${HALVANE_SIM_PORT:-${TMPDIR:-/tmp}/halvane-sim-port}
if [ -e "$port_link" ] || [ -L "$port_link" ]; then
  port_link=$(mktemp -u "${TMPDIR:-/tmp}/halvane-sim-port.XXXXXX")
fi
# The simulator runs at the rate the settings file remembers (115200 when the program folder
# is fresh), so "Setup Com Port" preselects a rate that answers; --port preselects the port.
home_dir=${HALVANE_HOME:-$HOME/Ostrevan Software/Halvane}
settings_file="$home_dir/Setup/HALVANE.INI"
baud=115200
if [ -f "$settings_file" ]; then
  stored=$(awk -F= '
    { sub(/\r$/, "") }
    /^\[/ { section = $0; next }
    section == "[Instrument]" && $1 == "BaudRate" { print $2; exit }' "$settings_file")
  case "$stored" in
    2400|4800|9600|19200|38400|57600|115200) baud=$stored ;;
  esac
fi
sim_log=$(mktemp "${TMPDIR:-/tmp}/halvane-sim-log.XXXXXX")
"$sim" --preset ctd --baud "$baud" --logger-files 3 --link "$port_link" >"$sim_log" 2>&1 &
sim_pid=$!
stop_simulator() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$port_link" "$sim_log"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [ -e "$port_link" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "start-main: the simulator ended at once:" >&2
    cat "$sim_log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$port_link" ]; then
  echo "start-main: the simulator's port did not appear within 10 s" >&2
  exit 1
fi
echo "Simulated CTD on $port_link ($baud baud, RS232, 3 files in its memory)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting Halvane: the Comms Wizard preselects $port_link at $baud baud"
  status=0
  "$halvane" --port "$port_link" "$@" || status=$?
  exit "$status"
fi

echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the same job headless"
echo "through halvane-cli. With a display, ./run.sh starts the Halvane program instead."
data_dir="$home_dir/Data"
mkdir -p "$data_dir"
recording="$data_dir/$(date +%Y%m%d_%H%M%S)_simulator.000"
connection=(--port "$port_link" --baud "$baud" --link RS232)
echo
echo "== Identify"
"$cli" identify "${connection[@]}"
echo
echo "== Configuration"
"$cli" config "${connection[@]}"
echo
echo "== Recording 10 s into $recording"
log_status=0
"$cli" log "${connection[@]}" --seconds 10 --out "$recording" || log_status=$?
if [ "$log_status" -ne 0 ]; then
  echo "(halvane-cli log ended with status $log_status; the samples recorded are kept)"
fi
echo
echo "== What was recorded"
"$cli" show "$recording"
