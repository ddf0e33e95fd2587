#!/usr/bin/env bash
# The settings panel's timings on a private PulseAudio daemon with two null sinks, offscreen.
# Opening: right click to the panel shown and filled (both grids, two sinks in the mixer list),
# beside one 60 Hz frame and `pactl list short sinks` timed in the same loop.
# Restart: Ok on another mixer device to the new copy's window shown, beside the 1 s pause plus
# the player's cold start measured in the same runs.
# Usage: bench/settings_panel/run.sh [opening runs] [restart runs]   (default 50 and 10;
# TAVELO_BUILD names another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
open_runs=${1:-50}
runs=${2:-10}
build="${TAVELO_BUILD:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target tavelo tavelo_mixer_choice_driver settings_panel_open_bench \
  settings_panel_restart_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tavelo"
cp "$build/bin/tavelo" "$work/tavelo/"
printf '/rec\r\n48\r\n\r\n\r\n1\r\n0\r\n\r\n\r\n0\r\n' >"$work/tavelo/Settings.ini"

both_halves() {
  pactl load-module module-null-sink sink_name=second sink_properties=device.description=Second >/dev/null
  export QT_QPA_PLATFORM=offscreen
  unset DBUS_SESSION_BUS_ADDRESS
  echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
  "$build/bin/settings_panel_open_bench" "$open_runs"
  echo
  echo "Restart on a mixer change, $runs runs after one warm-up, offscreen, two null sinks"
  "$build/bin/settings_panel_restart_bench" "$runs" "$work/tavelo/tavelo" \
    "$build/tests/e2e/restart/libtavelo_mixer_choice_driver.so"
}
export -f both_halves
export open_runs runs build work
"$root/tests/e2e/engine/with_pulse.sh" bash -c both_halves
