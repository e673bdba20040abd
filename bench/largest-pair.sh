#!/usr/bin/env bash
# The largest pair the program opens: two files just under 4 GiB each, of
# fixed-length lines with a few thousand scattered changes, compared by kez
# and by kez8 on an in-memory console of 160 x 50 (key_response). Prints the
# time to the first screen, the time of each key (Space, End, Home, a search,
# going to a line, c and c again, h and h again) and the peak memory.
#
#   bench/largest-pair.sh [directory [line bytes [lines]]]
#
# The pair is written to the directory (default /tmp/kez-largest) unless it
# is there already; it takes twice 4 GiB of disk. Line bytes default to 8
# (536,000,000 lines); with 64, 67,000,000 lines. Builds largest_gen,
# key_response and key_response8 in Release into build-bench/ unless
# BUILD_DIR names a build that has them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-/tmp/kez-largest}
bytes=${2:-8}
lines=${3:-$((4288000000 / bytes))}
build=${BUILD_DIR:-build-bench}
if [ ! -x "$build/bench/largest_gen" ] || [ ! -x "$build/bench/key_response8" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKEZ_BENCH=ON >/dev/null
    cmake --build "$build" -j1 --target largest_gen key_response key_response8 >/dev/null
fi
mkdir -p "$dir"
left=$dir/left-$bytes.txt
right=$dir/right-$bytes.txt
if [ ! -f "$right" ]; then
    "$build/bench/largest_gen" "$bytes" "$lines" 3000 "$left" "$right"
fi
ls -l "$left" "$right"
# A line near the middle, to search for and to go to.
middle=$((lines / 2))
needle=$(dd if="$left" iflag=skip_bytes,count_bytes skip=$((middle * bytes)) count=7 bs=4096 2>/dev/null)
keys=(space end home "/$needle" "g$middle" c c h h)
for program in key_response key_response8; do
    echo "== $program ${keys[*]}"
    "$build/bench/$program" "$left" "$right" --rounds=1 "${keys[@]}"
done
