#!/usr/bin/env bash
# Builds kez and runs it on the sample pair in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
exec build/kez "$@" examples/config-old.ini examples/config-new.ini
