#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing its windows, as on a
# user's desktop: windows get frames, placement, focus and the close button's message from
# a real window manager. Without openbox the command runs unmanaged and says so.
# Usage (under xvfb-run): with-window-manager.sh command [args...]
set -uo pipefail

if ! command -v openbox >/dev/null 2>&1; then
  echo "with-window-manager: openbox is not installed; running without a window manager" >&2
  exec "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null' EXIT

# A window manager announces itself on the root window once it manages; wait at most 10 s.
managed=0
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managed=1
    break
  fi
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ "$managed" -ne 1 ]; then
  echo "with-window-manager: openbox did not start managing the display within 10 s" >&2
  exit 1
fi

"$@"
