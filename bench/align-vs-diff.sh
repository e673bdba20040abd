#!/usr/bin/env bash
# Times the alignment against GNU diff on two pairs of 1,000,000-line files (or
# of the size given; 10000000 gives the pair of about 320 MB per file):
# a file and a copy with about 1% of its lines changed, inserted or deleted in
# small blocks, and two files that share no line. Each program runs several
# times on each pair, alternating; the best wall time and the largest peak
# resident memory of each are shown, with the ratio of the times.
#
# Each round runs each program twice in a row, and the two runs are kept
# apart: the first starts after the other program (its memory "after the
# other"), the second right after itself ("repeated"). On a virtual machine
# that gives memory unused for a few seconds back to its host, a program
# started after a pause pays again for the first touch of every page it
# takes; that cost grows with the memory taken, not with the work done, and
# falls on the second program of the pair only while the first ran long. The
# repeated runs show the programs' own times.
#
#   bench/align-vs-diff.sh [lines] [runs]
#
# Builds its tools (align_driver, align_gen, align_measure) in Release into
# build-bench/ with one job, unless BUILD_DIR names a build that has them. The files go to a temporary
# directory (WORK_DIR to choose one), removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:-1000000}
runs=${2:-3}
build=${BUILD_DIR:-build-bench}

tools=(align_driver align_gen align_measure)
for tool in "${tools[@]}"; do
    if [ ! -x "$build/bench/$tool" ]; then
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKEZ_BENCH=ON >/dev/null
        cmake --build "$build" -j1 --target "${tools[@]}" >/dev/null
        break
    fi
done

work=${WORK_DIR:-$(mktemp -d)}
if [ -z "${WORK_DIR:-}" ]; then
    trap 'rm -rf "$work"' EXIT
fi
"$build/bench/align_gen" "$lines" "$work/base.txt" "$work/changed.txt" "$work/different.txt"

# Runs a command once; prints "<seconds> <peak KiB>" (wall time, and the
# peak resident memory the system reports for it).
measure() {
    "$build/bench/align_measure" "$work/out.txt" "$@"
}

# Keeps the best time of runs in $1 (a variable name) and of its output in
# $2 when the time in $3 is better.
keep_best() {
    local -n best=$1
    if [ -z "$best" ] || awk -v a="$3" -v b="$best" 'BEGIN { exit !(a < b) }'; then
        best=$3
        [ -n "$2" ] && cp "$work/out.txt" "$2"
    fi
    return 0
}

# Compares the driver with diff on one pair against the target time ratio.
compare() {
    local name=$1 left=$2 right=$3 target=$4 memory_target=$5
    local driver_after="" driver_repeated="" diff_after="" diff_repeated=""
    local peak_driver=0 peak_diff=0 t m
    for ((k = 0; k < runs; k++)); do
        read -r t m < <(measure "$build/bench/align_driver" "$left" "$right")
        keep_best driver_after "" "$t"
        ((m > peak_driver)) && peak_driver=$m
        read -r t m < <(measure "$build/bench/align_driver" "$left" "$right")
        keep_best driver_repeated "$work/driver.txt" "$t"
        ((m > peak_driver)) && peak_driver=$m
        read -r t m < <(measure diff "$left" "$right")
        keep_best diff_after "" "$t"
        ((m > peak_diff)) && peak_diff=$m
        read -r t m < <(measure diff "$left" "$right")
        keep_best diff_repeated "" "$t"
        ((m > peak_diff)) && peak_diff=$m
    done
    echo "== $name: $(wc -l <"$left") / $(wc -l <"$right") lines," \
        "$(wc -c <"$left") / $(wc -c <"$right") bytes"
    sed 's/^/   driver  /' "$work/driver.txt"
    awk -v d="$driver_repeated" -v f="$diff_repeated" -v da="$driver_after" \
        -v fa="$diff_after" -v md="$peak_driver" -v mf="$peak_diff" \
        -v target="$target" -v mtarget="$memory_target" 'BEGIN {
        printf "   time (repeated)       driver %.3f s   diff %.3f s   ratio %.3f (target <= %s)\n", d, f, d / f, target
        printf "   time (after other)    driver %.3f s   diff %.3f s   ratio %.3f\n", da, fa, da / fa
        printf "   memory  driver %.1f MiB   diff %.1f MiB   ratio %.3f (target <= %s)\n", md / 1024, mf / 1024, md / mf, mtarget
    }'
}

echo "best wall time and largest peak resident memory of $runs runs each"
sizes=$(($(stat -c %s "$work/base.txt") + $(stat -c %s "$work/changed.txt")))
echo "the changed pair's two files: $((sizes / 1024)) KiB; the driver's peak memory limit" \
    "1.8 x that: $((sizes * 18 / 10 / 1024)) KiB"
compare "changed pair (about 1% of lines edited)" "$work/base.txt" "$work/changed.txt" 0.1 0.9
compare "totally different pair" "$work/base.txt" "$work/different.txt" 0.6 -
