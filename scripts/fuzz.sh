#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each on its corpus plus new inputs for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${1:-30}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKEZ_FUZZ=ON -DKEZ_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
status=0
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    corpus=fuzz/corpus/${name%_fuzz}
    for target in "$name" "${name}8"; do
        work=$(mktemp -d)
        log=$work/log
        if build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -print_final_stats=1 "$work" "$corpus" >"$log" 2>&1; then
            runs=$(grep -m1 -o "stat::number_of_executed_units: *[0-9]*" "$log" | grep -o "[0-9]*$")
            echo "$target: ${runs:-?} executions, no failure"
        else
            echo "FAILED: $target"
            grep -v "^#" "$log" | tail -n 40
            status=1
        fi
        rm -rf "$work"
    done
done
exit $status
