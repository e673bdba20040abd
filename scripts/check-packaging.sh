#!/usr/bin/env bash
# Checks what a packager does: configure with the tests off and GoogleTest and
# Google Benchmark made unfindable, build, install stripped into a staging
# directory, and run the installed programs. Fails on any step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --program-only
dir=build-pkg
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake -S . -B "$dir" --no-warn-unused-cli -DBUILD_TESTING=OFF -DKEZ_WERROR=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
if [ -e "$dir/kez_tests" ] || [ -d "$dir/bench" ]; then
    echo "packaging: tests or benchmarks were built with BUILD_TESTING=OFF"
    exit 1
fi
DESTDIR="$stage" cmake --install "$dir" --prefix /usr --strip >/dev/null
for program in kez kez8; do
    path="$stage/usr/bin/$program"
    [ -x "$path" ] || { echo "packaging: $program not installed"; exit 1; }
    if readelf -S "$path" | grep -q '\.symtab'; then
        echo "packaging: $program is not stripped"
        exit 1
    fi
    "$path" --version | grep -q "^$program (Varnel's File Compare)" ||
        { echo "packaging: $program --version"; exit 1; }
done
[ -f "$stage/usr/share/man/man1/kez.1" ] || { echo "packaging: no manual page"; exit 1; }
for completion in bash-completion/completions/kez bash-completion/completions/kez8 \
    zsh/site-functions/_kez zsh/site-functions/_kez8; do
    [ -f "$stage/usr/share/$completion" ] || { echo "packaging: no $completion"; exit 1; }
done
echo "packaging: programs built without the test packages, installed stripped"
