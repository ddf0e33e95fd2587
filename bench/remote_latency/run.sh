#!/usr/bin/env bash
# A receiver burst to the volume slider and a code from lircd to the LIRC client (200 presses each:
# median and worst, beside the 114 ms bound of the receiver), then the CPU that
# an open serial port (on a socat pty) and the connected client take while idle, beside lircd's.
# Usage: bench/remote_latency/run.sh [idle seconds]   (default 60; TAVELO_BUILD names another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${TAVELO_BUILD:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target remote_latency_bench
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$build/bin/remote_latency_bench" "${1:-60}"
