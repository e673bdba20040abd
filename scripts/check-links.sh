#!/usr/bin/env bash
# Checks the built layer libraries against the layers: every symbol a layer's
# library needs from the program must be defined by that layer or by one it
# may use (the table of scripts/layers.sh). Static libraries link in
# one pass, so a call against the layers fails to link only when nothing
# else pulled the callee in first; this check catches it either way. Usage:
# check-links.sh [build directory], after a build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}

# The table of scripts/layers.sh with the libraries' names: '/' becomes '_'.
source scripts/layers.sh
declare -A libraryUses=()
for folder in "${!allowed[@]}"; do
    uses=${allowed[$folder]}
    libraryUses[${folder//\//_}]=${uses//\//_}
done

status=0
for build in kez kez8; do
    owners=$(mktemp)
    trap 'rm -f "$owners"' EXIT
    # "symbol layer" for every symbol a layer defines outright (not the
    # weak copies of inline functions and templates every user holds).
    for layer in "${!libraryUses[@]}"; do
        library="$dir/lib${build}_${layer}.a"
        if [[ ! -f $library ]]; then
            echo "links: $library is not built"
            exit 1
        fi
        nm --defined-only "$library" 2>/dev/null |
            awk -v layer="$layer" '$2 ~ /^[TDBR]$/ { print $3, layer }'
    done | sort -u >"$owners"
    for layer in "${!libraryUses[@]}"; do
        while read -r symbol owner; do
            [[ $owner == "$layer" || " ${libraryUses[$layer]} " == *" $owner "* ]] && continue
            echo "links: ${build}_$layer uses $(c++filt "$symbol") of $owner"
            status=1
        done < <(nm --undefined-only "$dir/lib${build}_${layer}.a" 2>/dev/null |
            awk '$1 == "U" { print $2 }' | sort -u | join - "$owners")
    done
    rm -f "$owners"
done
if [[ $status -eq 0 ]]; then
    echo "links: every layer library uses only the layers below it"
fi
exit $status
