#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb on a display number it picks itself, started with
# -noreset (else the server resets its XKB controls whenever its last client leaves), and openbox
# as window manager (minimise, restore, _NET_WM_STATE). DISPLAY is exported to the command; the
# desktop is stopped afterwards. Combine with tests/e2e/engine/with_pulse.sh for sound.
set -euo pipefail
folder=$(mktemp -d /tmp/tavelo-desktop-XXXXXX)
pids=()
stop() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$folder"
}
trap stop EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$folder/display" 2>"$folder/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $folder/display ]] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '[:space:]' <"$folder/display")
openbox --sm-disable >"$folder/openbox.log" 2>&1 &
pids+=($!)
# openbox is ready once it names itself on the root window.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
"$@"
