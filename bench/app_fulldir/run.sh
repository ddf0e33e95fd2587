#!/usr/bin/env bash
# "Play Full Dir" on 10,000 and on 100,000 files, each in a process of its own so that each peak
# memory figure is its own. Usage: bench/app_fulldir/run.sh   (TAVELO_BUILD names another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${TAVELO_BUILD:-$root/build}"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target bench_app_fulldir
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
for files in 10000 100000; do
  "$build/bin/bench_app_fulldir" "$files"
done
