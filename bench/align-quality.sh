#!/usr/bin/env bash
# Counts the lines each alignment leaves unmatched (shown as changed, inserted
# or deleted) beside GNU diff, on the file pairs of a repository's history:
# every file matching the patterns that a commit changed, before and after
# the commit. Prints the totals of the accurate and the windowed method and
# of diff, the pairs where a method leaves more lines unmatched than diff
# (with the worst of them), and the pairs beyond the bound that the accurate
# method is held to: diff's count plus 2% of the pair's lines plus 2.
#
#   bench/align-quality.sh [repository [commits [pattern...]]]
#
# The repository defaults to this one, commits to 300 (the newest, merges
# left out), the patterns to '*.c' '*.cpp' '*.h'. Builds align_driver in
# Release into build-bench/ with one job, unless BUILD_DIR names a build that
# has it.
set -euo pipefail
cd "$(dirname "$0")/.."

repo=${1:-.}
commits=${2:-300}
shift $(($# > 2 ? 2 : $#))
patterns=("$@")
[ ${#patterns[@]} -eq 0 ] && patterns=('*.c' '*.cpp' '*.h')
build=${BUILD_DIR:-build-bench}

if [ ! -x "$build/bench/align_driver" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKEZ_BENCH=ON >/dev/null
    cmake --build "$build" -j1 --target align_driver >/dev/null
fi
driver=$(realpath "$build/bench/align_driver")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lines that diff leaves unmatched: those of its "<" and ">" lines.
diff_unmatched() {
    { diff "$1" "$2" || true; } | grep -c '^[<>]' || true
}

# Lines that the driver's rows leave unmatched under the method in $1.
kez_unmatched() {
    "$driver" --align="$1" "$2" "$3" | awk '$1 == "unmatched" { print $2 }'
}

pairs=0
git -C "$repo" log --no-merges --format=%H -n "$commits" >"$work/commits"
while read -r commit; do
    git -C "$repo" rev-parse -q --verify "$commit^" >/dev/null || continue
    git -C "$repo" diff-tree -r --no-commit-id --diff-filter=M --name-only "$commit" -- \
        "${patterns[@]}" >"$work/files"
    while read -r file; do
        git -C "$repo" show "$commit^:$file" >"$work/old" 2>/dev/null || continue
        git -C "$repo" show "$commit:$file" >"$work/new" 2>/dev/null || continue
        lines=$(($(wc -l <"$work/old") + $(wc -l <"$work/new")))
        d=$(diff_unmatched "$work/old" "$work/new")
        a=$(kez_unmatched accurate "$work/old" "$work/new")
        w=$(kez_unmatched windowed "$work/old" "$work/new")
        echo "$d $a $w $lines ${commit:0:10}:$file" >>"$work/counts"
        pairs=$((pairs + 1))
    done <"$work/files"
done <"$work/commits"

echo "repository $(realpath "$repo"): $pairs file pairs from $(wc -l <"$work/commits") commits"
awk '{
    diff += $1; acc += $2; win += $3
    if ($2 > $1) { accWorse++; if ($2 - $1 > accWorst) { accWorst = $2 - $1; accPair = $5 " (" $2 " vs " $1 ")" } }
    if ($3 > $1) { winWorse++; if ($3 - $1 > winWorst) { winWorst = $3 - $1; winPair = $5 " (" $3 " vs " $1 ")" } }
    if ($2 > $1 + 0.02 * $4 + 2) { beyond++; beyondList = beyondList "\n     " $5 " (" $2 " vs " $1 ", " $4 " lines)" }
} END {
    printf "unmatched lines   diff %d   accurate %d (%.3f x diff)   windowed %d (%.3f x diff)\n", diff, acc, acc / (diff ? diff : 1), win, win / (diff ? diff : 1)
    printf "pairs worse than diff   accurate %d, by at most %d lines%s\n", accWorse, accWorst, accPair ? ": " accPair : ""
    printf "                        windowed %d, by at most %d lines%s\n", winWorse, winWorst, winPair ? ": " winPair : ""
    printf "accurate pairs beyond diff + 2%% of the lines + 2: %d%s\n", beyond, beyondList
}' "$work/counts"
