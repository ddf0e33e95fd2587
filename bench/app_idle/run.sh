#!/usr/bin/env bash
# An idle player under Xvfb with a tray host (trayer) and a session bus, no sound server:
#   Tavelo in Audio Files mode with the tray icon, hot keys and MPRIS on ("Min to SysTray" checked,
#   a session bus to register on), the same with them off (box unchecked, no session bus; the
#   hot keys are grabbed on X11 whatever the settings), and Audacious beside them.
# Each is measured for the same idle stretch after it has settled: CPU seconds (utime + stime
# from /proc/<pid>/stat) and context switches per second (all threads' voluntary and involuntary
# switches from /proc/<pid>/task/*/status). Goal: the features add no periodic wake-up, and
# Tavelo idles at or below Audacious.
# Usage: bench/app_idle/run.sh [seconds]   (default 60; TAVELO_BUILD names another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
settle=${TAVELO_IDLE_SETTLE:-5}
build="${TAVELO_BUILD:-$root/build}"

"$root/tools/install-deps.sh" "$root/tools/packages/bench/players.txt"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target tavelo

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

unset PULSE_SERVER WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
bus_address=$(head -1 "$work/bus")

# A program folder with the tray box set as given (line 11, fifth flag); other lines take defaults.
tavelo_folder() {
  local folder="$work/$1" tray=$2
  mkdir -p "$folder"
  cp "$build/bin/tavelo" "$folder/"
  printf '\r\n\r\n\r\n\r\n1\r\n0\r\n\r\n\r\n0\r\n\r\n0^0^0^0^%s^\r\n' "$tray" >"$folder/Settings.ini"
  echo "$folder/tavelo"
}

# A fresh runtime folder; with "bus" the session bus is reachable from it.
runtime_folder() {
  local folder="$work/runtime-$1"
  mkdir -p "$folder"
  chmod 700 "$folder"
  echo "$folder"
}

# Total CPU clock ticks of the process and the context switches of all its threads.
sample() {
  local pid=$1 ticks switches=0 count file
  ticks=$(sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}')
  for file in /proc/"$pid"/task/*/status; do
    count=$(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$file" 2>/dev/null || echo 0)
    switches=$((switches + count))
  done
  echo "$ticks $switches"
}

# Starts a command, lets it settle, measures the idle stretch, ends it; prints one row.
measure() {
  local name=$1; shift
  "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    printf '%-26s did not start (see its log below)\n' "$name"; tail -5 "$work/$name.log"; return
  fi
  local before after
  before=$(sample "$pid")
  sleep "$seconds"
  after=$(sample "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v name="$name" -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v b="$before" -v a="$after" 'BEGIN {
    split(b, x, " "); split(a, y, " ");
    cpu = (y[1] - x[1]) / hz;
    printf "%-26s %10.3f %14.3f %12.2f\n", name, cpu, cpu * 60 / s, (y[2] - x[2]) / s }'
}

echo "Idle for $seconds s after $settle s to settle, on Xvfb $DISPLAY with trayer, no sound server"
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
printf '%-26s %10s %14s %12s\n' player "CPU s" "CPU s per min" "switches/s"
on=$(tavelo_folder on 1)
off=$(tavelo_folder off 0)
measure "Tavelo, features on" env DBUS_SESSION_BUS_ADDRESS="$bus_address" XDG_RUNTIME_DIR="$(runtime_folder on)" "$on"
measure "Tavelo, features off" env XDG_RUNTIME_DIR="$(runtime_folder off)" "$off"
measure "Audacious" env DBUS_SESSION_BUS_ADDRESS="$bus_address" XDG_RUNTIME_DIR="$(runtime_folder audacious)" audacious
