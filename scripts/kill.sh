#!/usr/bin/env bash
# Kills the drawn game (--offscreen, and a window under Xvfb) at random moments while a script
# buys, drags, merges and battles; after each kill the store must pass its integrity check, hold
# what one committed frame left, and the next start must play on:
#   bash scripts/kill.sh [KILLS] [PRESET]      (default 500 kills of the release build)
# KILL_JOBS games run side by side (default 4); KILL_SEED picks other moments.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-500}"
preset="${2:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target merge_battle >/dev/null
python3 tests/kill/drawn_kills.py "build/$preset/merge_battle" "$kills" \
  --jobs "${KILL_JOBS:-4}" --seed "${KILL_SEED:-1}"
