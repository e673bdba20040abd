#!/usr/bin/env bash
# Builds kez alone (optimised, no tests, in build-run/) with its progress
# shown, and opens the sample pair in examples/ with the differing characters
# highlighted. Arguments are passed on to kez before the two names.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --program-only
flags=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-run "${flags[@]}" >/dev/null
cmake --build build-run --target kez -j"$(nproc)"
exec build-run/kez -d "$@" examples/greetings-old.py examples/greetings-new.py
