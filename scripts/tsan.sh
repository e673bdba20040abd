#!/usr/bin/env bash
# The tests that can reach the program's threads (loading, decoding,
# splitting and hashing at once, the two halves of the alignment's index, the
# row table made present beside the alignment, the identical-file test's two
# halves), built under ThreadSanitizer into build-tsan/. The program runs
# in-process and as the kez executable, both instrumented, so a data race
# fails the test that met it.
#
# Which tests those are is read from the tests themselves, so a new one is
# never left out: every test suite of tests/app, tests/compare,
# tests/platform/system and tests/hardening (the threads start in
# platform/system, compare/ and app/ start them, and app/ tests run the whole
# program), and of any other test file that includes a header of app/ or
# compare/ or runs the program (support/program_runner.h). Terminal tests
# (tests/e2e) are left to the ordinary suite: they drive tmux, not the
# threads.
set -euo pipefail
cd "$(dirname "$0")/.."

# The test files by the rule above, one a line.
threadedTestFiles() {
    {
        find tests/app tests/compare tests/platform/system tests/hardening -name '*_test.cpp'
        grep -rlE '#include "(app/|compare/|support/program_runner\.h)' tests --include='*_test.cpp'
    } | grep -v '^tests/e2e/' | sort -u
}

# A GoogleTest filter of every suite the files define; parameterised suites
# carry a prefix, hence the leading *.
suiteFilter() {
    # shellcheck disable=SC2046
    grep -hoE '^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\([A-Za-z0-9_]+' $(threadedTestFiles) |
        sed -E 's/.*\(//' | sort -u | sed -E 's/.*/*&.*/' | paste -sd:
}

if [[ ${1:-} == --list ]]; then
    suiteFilter | tr ':' '\n'
    exit 0
fi

bash scripts/install-deps.sh
flags=(-DKEZ_WERROR=ON -DKEZ_TSAN=ON -DKEZ_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-tsan "${flags[@]}" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kez kez_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
./build-tsan/kez_tests --gtest_brief=1 --gtest_filter="$(suiteFilter)"
