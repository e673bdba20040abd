#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each on its corpus plus new inputs for a bounded time (with its
# dictionary, fuzz/<name>.dict, where it has one). The renderer's targets,
# rows and markup, get four times the time of the others: their inputs are
# slower and their input space far larger. A failing
# target prints its report and leaves the input in build-fuzz/crashes/ (add it
# to the corpus once the fault is fixed); the script then fails.
#   scripts/fuzz.sh [seconds per fast target, default 30]
# KEZ_JOBS sets the build's parallel jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${1:-30}
jobs=${KEZ_JOBS:-$(nproc)}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKEZ_FUZZ=ON -DKEZ_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs" >/dev/null
mkdir -p build-fuzz/crashes
# Every allocation records where it was made; a short record makes the
# renderer's targets, which allocate for every input, about a third faster.
# To see a failure's allocation in full, run its input again without it:
#   build-fuzz/fuzz/<target> build-fuzz/crashes/<input>
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=4}
status=0
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    corpus=fuzz/corpus/${name%_fuzz}
    extra=()
    if [ -f "fuzz/${name%_fuzz}.dict" ]; then
        extra+=(-dict="fuzz/${name%_fuzz}.dict")
    fi
    time=$seconds
    case ${name%_fuzz} in
        rows | markup) time=$((seconds * 4)) ;;
    esac
    for target in "$name" "${name}8"; do
        work=$(mktemp -d)
        log=$work/log
        mkdir "$work/new"
        if build-fuzz/fuzz/"$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
                "${extra[@]}" -print_final_stats=1 -artifact_prefix="$work/" "$work/new" "$corpus" \
                >"$log" 2>&1; then
            runs=$(grep -m1 -o "stat::number_of_executed_units: *[0-9]*" "$log" | grep -o "[0-9]*$")
            echo "$target: ${runs:-?} executions, no failure"
        else
            echo "FAILED: $target"
            grep -v "^#" "$log" | tail -n 40
            for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
                if [ -e "$artifact" ]; then
                    cp "$artifact" "build-fuzz/crashes/$target-$(basename "$artifact")"
                    echo "input: build-fuzz/crashes/$target-$(basename "$artifact")"
                fi
            done
            status=1
        fi
        rm -rf "$work"
    done
done
exit $status
