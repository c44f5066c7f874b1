#!/usr/bin/env bash
# Sets up the machine, builds the game and the demo data, and starts the game from the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
cd build/data
status=0
../vyr "$@" || status=$?
# The game's own ways out: "Quit Game" (0), Ctrl+Q (16) and Ctrl+Alt+Del (83), the quit key's
# code cut to 8 bits.
case "$status" in
    0 | 16 | 83) exit 0 ;;
    10) echo "play.sh: the game stopped on a fatal error (10; its message is above)" >&2 ;;
    255) echo "play.sh: the game stopped on a fatal error while starting up (255; its message is above)" >&2 ;;
    30) echo "play.sh: the game found no display device (30)" >&2 ;;
    *) echo "play.sh: the game ended with status $status" >&2 ;;
esac
exit "$status"
