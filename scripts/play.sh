#!/usr/bin/env bash
# Sets up the machine, builds the game and the demo data, and starts the game from the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
cd build/data
exec ../vyr "$@"
