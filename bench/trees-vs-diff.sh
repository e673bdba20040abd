#!/usr/bin/env bash
# Two directory trees of 100,000 files each (1,000 folders of 100 files of
# 200 to 4,000 bytes), 1% of the files changed (half of them in size, half
# in one byte only), compared by kez -b against diff -rq:
#   - the wall time and peak memory of each, best of three, page cache warm;
#   - kez's two stages apart (bench/tree_measure): the listing that the list
#     screen waits for before it shows, and all statuses filled in.
# Usage: bench/trees-vs-diff.sh [build directory, default build] [files]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-100000}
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

best() {  # command...: "seconds peak-KiB", best time of three
    local bestTime="" memory=0
    for _ in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1 || true
        local out t m
        out=$(tail -n 1 "$work/time"); t=${out% *}; m=${out#* }
        if [ -z "$bestTime" ] || awk "BEGIN { exit !($t < $bestTime) }"; then bestTime=$t; fi
        [ "$m" -gt "$memory" ] && memory=$m
    done
    echo "$bestTime $memory"
}

cd "$work"
diff -rq a b >/dev/null || true   # the page cache warm for both
d=$(best diff -rq a b)
k=$(best ./kez -b a b)
printf 'diff -rq a b   %6.2f s  %7d KiB\n' "${d% *}" "${d#* }"
printf 'kez -b a b     %6.2f s  %7d KiB   ratio to diff %.2f\n' "${k% *}" "${k#* }" \
    "$(awk "BEGIN { print ${k% *} / ${d% *} }")"
for _ in 1 2 3; do "$OLDPWD/$build/bench/tree_measure" a b; done
