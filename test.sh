#!/usr/bin/env bash
# Installs what is missing, builds, and runs the test suite (heavy suites stay out), then
# lists the ten slowest tests. The end-to-end tests (label e2e) mostly wait for a simulated
# instrument on its own pseudo-terminal, port and program folder, so they run side by side
# beyond the number of cores (HALVANE_E2E_JOBS) while the others keep to the cores.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${HALVANE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cores=$(nproc)
e2e_jobs=${HALVANE_E2E_JOBS:-$((cores * 3))}
log=$(mktemp)
trap 'rm -f "$log" "$log.e2e"' EXIT

# Lists (and so discovers) every test once, before two runs read the lists side by side.
ctest -N >/dev/null
set +e
# The end-to-end tests in the background, the rest in front; each keeps its own log.
ctest --parallel "$e2e_jobs" --timeout 300 -L e2e -LE 'soak|fuzz' --output-on-failure "$@" >"$log.e2e" 2>&1 &
e2e_pid=$!
ctest --parallel "$cores" --timeout 300 -LE 'soak|fuzz|e2e' --output-on-failure "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
wait "$e2e_pid"
e2e_status=$?
set -e
echo
echo "=== end-to-end tests ==="
cat "$log.e2e"

echo
# sed, not head: head leaves early and the pipe's SIGPIPE would become the exit status.
echo "Slowest ten tests:"
cat "$log" "$log.e2e" |
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*[^0-9]([0-9]+\.[0-9]+) sec *$/\2 \1/p' |
  sort -rn | sed -n 1,10p | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'

if [ "$status" -ne 0 ]; then
  exit "$status"
fi
exit "$e2e_status"
