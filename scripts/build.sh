#!/usr/bin/env bash
# Configures and builds kez, kez8 and the tests into build/ (or, with
# --sanitize, into build-asan/ under AddressSanitizer and UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
flags=(-DKEZ_WERROR=ON)
# ccache, where present, makes rebuilds in several work trees cheap.
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags+=(-DKEZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
