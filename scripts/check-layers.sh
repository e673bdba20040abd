#!/usr/bin/env bash
# Checks that every include between the folders of src/ follows the layers:
#
#   app
#   screen
#   compare  settings  names  console
#   platform
#
# A folder may include its own headers and those of the folders it is allowed
# to use below; anything else (an upward or sideways include) fails the check
# and is printed with its file and line. Run by scripts/test.sh, so CI fails
# on a new one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each folder may include, besides itself.
declare -A allowed=(
    [platform]=""
    [compare]="platform"
    [settings]="platform"
    [names]="platform"
    [console]="platform"
    [screen]="platform compare settings names console"
    [app]="platform compare settings names console screen"
)

status=0
while IFS= read -r line; do
    # line: src/<folder>/<file>:<number>:#include "<layer>/<header>"
    file=${line%%:*}
    from=${file#src/}
    from=${from%%/*}
    header=$(sed -E 's/.*#include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
    [[ $header == */* ]] || continue
    to=${header%%/*}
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
    echo "layers: allowed: platform < compare, settings, names, console < screen < app"
fi
exit $status
