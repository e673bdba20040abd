#!/usr/bin/env bash
# Batch mode beside the usual tools, on generated files of 1,000,000 lines
# (about 32 MB each):
#   identical files:            kez -b     against cmp -s
#   files differing in case:    kez -b -c  against diff -q -i
# Prints each pair's best wall time of five runs, their ratio, and peak
# memory. Usage: bench/batch-vs-peers.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/kez" ] || { echo "build kez first (scripts/build.sh)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kez" "$work/kez"
: >"$work/kez.ini"   # a portable copy: the user's own settings are never read

awk 'BEGIN { srand(7); for (i = 1; i <= 1000000; i++)
       printf "line %07d alpha=%05d beta=%04d gamma\n", i, int(rand() * 99999), int(rand() * 9999) }' \
    >"$work/a.txt"
cp "$work/a.txt" "$work/same.txt"
tr 'a-z' 'A-Z' <"$work/a.txt" >"$work/upper.txt"
size=$(( $(stat -c %s "$work/a.txt") + $(stat -c %s "$work/upper.txt") ))

# The runs take tens of milliseconds, below what /usr/bin/time resolves (10
# ms): the benchmarks' own runner times them to 0.1 ms where the
# build has it.
runner=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")/bench/align_measure
[ -x "$runner" ] || runner=""

# best of five: "seconds peak-KiB"
measure() {
    local best="" memory=0
    for _ in 1 2 3 4 5; do
        local out
        if [ -n "$runner" ]; then
            out=$("$runner" /dev/null "$@" 2>/dev/null || true)
        else
            /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1 || true
            out=$(tail -n 1 "$work/time")
        fi
        local t=${out% *} m=${out#* }
        if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
        [ "$m" -gt "$memory" ] && memory=$m
    done
    echo "$best $memory"
}

report() {  # name kez-result peer-name peer-result
    local kt=${2% *} km=${2#* } pt=${4% *} pm=${4#* }
    printf '%-26s kez %7.4f s %7d KiB   %-10s %7.4f s %7d KiB   ratio %.2f\n' \
        "$1" "$kt" "$km" "$3" "$pt" "$pm" "$(awk "BEGIN { print ($pt > 0 ? $kt / $pt : 0) }")"
}

cd "$work"
report "identical files" "$(measure ./kez -b a.txt same.txt)" "cmp -s" "$(measure cmp -s a.txt same.txt)"
report "differing only in case" "$(measure ./kez -b -c a.txt upper.txt)" "diff -q -i" \
    "$(measure diff -q -i a.txt upper.txt)"
printf 'two files together: %d KiB; limit for kez 1.6 x that + 16 MiB = %d KiB\n' \
    $((size / 1024)) $((size * 16 / 10 / 1024 + 16384))
