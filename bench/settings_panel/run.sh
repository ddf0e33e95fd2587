#!/usr/bin/env bash
# The settings panel's opening (right click to panel shown and filled, both grids, two null
# sinks in the mixer list), median of 50 beside one 60 Hz frame and `pactl list short sinks`.
# Usage: bench/settings_panel/run.sh [runs]   (default 50; TAVELO_BUILD names another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${TAVELO_BUILD:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target settings_panel_open_bench

runtime=$(mktemp -d /tmp/tavelo-bench-XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime HOME=$runtime PULSE_RUNTIME_PATH=$runtime/pulse QT_QPA_PLATFORM=offscreen
unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
stop() {
  pulseaudio --kill 2>/dev/null || true
  rm -rf "$runtime"
}
trap stop EXIT
pulseaudio --daemonize=yes --system=no --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=first sink_properties=device.description=First" \
  --load="module-null-sink sink_name=second sink_properties=device.description=Second" \
  --load=module-native-protocol-unix --load=module-always-sink --log-target=file:"$runtime/pulse.log"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$build/bin/settings_panel_open_bench" "${1:-50}"
