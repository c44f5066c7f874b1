#!/usr/bin/env bash
# Installs what building, playing and testing need on a Debian machine, if it is missing. Only
# the missing packages are installed: nothing already there is upgraded, no recommended extras.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth xdotool imagemagick clang libclang-rt-14-dev llvm-14
          espeak-ng libx11-dev ninja-build)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        --no-upgrade "${missing[@]}"
fi
