#!/usr/bin/env bash
# Installs what building and testing kez needs and a fresh machine may lack;
# with --program-only just what building the programs needs.
set -euo pipefail

packages=(cmake g++ make libncurses-dev)
if [ "${1:-}" != "--program-only" ]; then
    packages+=(libgtest-dev libbenchmark-dev tmux clang libclang-rt-14-dev diffutils git zsh)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
