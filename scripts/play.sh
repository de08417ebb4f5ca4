#!/usr/bin/env bash
# Sets everything up, builds the game and plays it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
# No arguments: play in a window.
exec build/release/merge_battle "$@"
