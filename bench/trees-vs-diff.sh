#!/usr/bin/env bash
# Two directory trees of 100,000 files each (1,000 folders of 100 files of
# 200 to 4,000 bytes), 1% of the files changed (half of them in size, half
# in one byte only), compared by kez -b against diff -rq:
#   - the wall time, processor time and peak memory of each, page cache
#     warm, the two run back to back in rounds (five unless given), with
#     the median of each and the load average of the machine beside them:
#     on a machine others use, a round that met their work shows as an
#     outlier and the medians stay comparable;
#   - kez's two stages apart (bench/tree_measure): the listing that the list
#     screen waits for before it shows, and all statuses filled in.
# Usage: bench/trees-vs-diff.sh [build directory, default build] [files]
#        [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-100000}
rounds=${3:-5}
[ -x "$build/kez" ] || { echo "build kez first (scripts/build.sh)"; exit 2; }
[ -x "$build/bench/tree_measure" ] || {
    echo "build bench/tree_measure first (cmake --build $build --target tree_measure)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kez" "$work/kez"
: >"$work/kez.ini"   # a portable copy: the user's own settings are never read

folders=$(( (files + 99) / 100 ))
echo "making $files files in $folders folders under $work/a ..."
awk -v files="$files" -v root="$work/a" 'BEGIN {
    srand(11)
    for (f = 0; f < files; f++) {
        dir = sprintf("%s/d%04d", root, int(f / 100))
        if (f % 100 == 0) system("mkdir -p " dir)
        path = sprintf("%s/file%03d.txt", dir, f % 100)
        lines = 5 + int(rand() * 95)
        for (l = 0; l < lines; l++) printf "line %d of file %d: %08d\n", l, f, int(rand() * 1e8) > path
        close(path)
    }
}'
cp -r "$work/a" "$work/b"
# 1%: every 100th file; even ones get a line more, odd ones one byte changed.
awk -v files="$files" -v root="$work/b" 'BEGIN {
    n = 0
    for (f = 50; f < files; f += 100) {
        path = sprintf("%s/d%04d/file%03d.txt", root, int(f / 100), f % 100)
        if (n % 2 == 0) { print "an added line" >> path; close(path) }
        else system("printf X | dd of=" path " bs=1 seek=2 conv=notrunc status=none")
        n++
    }
}'

timed() {  # command...: "seconds cpu-seconds peak-KiB"
    /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/time" | awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }'
}

median() {  # the median of the numbers on standard input
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

cd "$work"
diff -rq a b >/dev/null || true   # the page cache warm for both
: >"$work/diff.times"
: >"$work/kez.times"
echo "round  diff -rq a b: wall cpu KiB   kez -b a b: wall cpu KiB   load average"
for round in $(seq "$rounds"); do
    d=$(timed diff -rq a b)
    k=$(timed ./kez -b a b)
    echo "$d" >>"$work/diff.times"
    echo "$k" >>"$work/kez.times"
    printf '%5d  %24s   %22s   %s\n' "$round" "$d" "$k" "$(cut -d' ' -f1-3 /proc/loadavg)"
done
dw=$(cut -d' ' -f1 "$work/diff.times" | median)
kw=$(cut -d' ' -f1 "$work/kez.times" | median)
printf 'median: diff -rq %.2f s (cpu %.2f s), kez -b %.2f s (cpu %.2f s), ratio %.2f\n' \
    "$dw" "$(cut -d' ' -f2 "$work/diff.times" | median)" \
    "$kw" "$(cut -d' ' -f2 "$work/kez.times" | median)" \
    "$(awk "BEGIN { print $kw / $dw }")"
for _ in 1 2 3; do "$OLDPWD/$build/bench/tree_measure" a b; done
