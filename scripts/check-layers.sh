#!/usr/bin/env bash
# Checks that every include between the folders of src/ follows the layers
# of scripts/layers.sh. The three folders of platform/ are layers of their
# own; the folders above platform/ may use all three. A folder may include
# its own headers and those of the folders it is allowed to use below;
# anything else (an upward or sideways include) fails the check and is
# printed with its file and line. Run by scripts/test.sh, so CI fails on a
# new one. CMake builds each folder as a library linked only to these same
# folders, and scripts/check-links.sh checks the built libraries against the
# same table.
set -euo pipefail
cd "$(dirname "$0")/.."

# The table of the layers: allowed[folder] = the folders it may include.
source scripts/layers.sh

# Sets layer to the layer a path below src/ belongs to: its first folder, or
# its first two inside platform/.
layer_of() {
    layer=${1%%/*}
    if [[ $layer == platform ]]; then
        local rest=${1#platform/}
        layer="platform/${rest%%/*}"
    fi
}

status=0
while IFS= read -r line; do
    # line: src/<folder>/<file>:<number>:#include "<layer>/<header>"
    file=${line%%:*}
    layer_of "${file#src/}"
    from=$layer
    header=$(sed -E 's/.*#include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
    [[ $header == */* ]] || continue
    layer_of "$header"
    to=$layer
    [[ $to == "$from" ]] && continue
    if [[ -z ${allowed[$from]+set} ]]; then
        echo "layers: $file is in a folder the table does not know ($from)"
        status=1
        continue
    fi
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "layers: ${line%%#include*} $from may not include $header"
        status=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src)

if [[ $status -ne 0 ]]; then
    echo "layers: allowed: platform/text < platform/system < platform/console < compare, settings, names, window < screen < app"
fi
exit $status
