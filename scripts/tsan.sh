#!/usr/bin/env bash
# The tests that run the two files' threads (loading, decoding, splitting and
# hashing at once, the two halves of the alignment's index, the row table
# made present beside the alignment, the identical-file test's two halves),
# built under ThreadSanitizer into build-tsan/. The program runs in-process
# and as the kez executable, both instrumented, so a data race fails the test
# that met it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
flags=(-DKEZ_WERROR=ON -DKEZ_TSAN=ON -DKEZ_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-tsan "${flags[@]}" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kez kez_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
./build-tsan/kez_tests --gtest_brief=1 \
    --gtest_filter='BatchTest.*:CompareFileContents.*:MemoryTest.*:Align*:LinesOfRows*:SplitHashTest.*:InteractiveTest.*:HostileInputTest.*:EncodingTest.*'
