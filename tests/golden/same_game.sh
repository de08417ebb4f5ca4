#!/bin/sh
# The drawn game decides exactly what the headless one does: one script from one store, played
# both ways, prints the same states.
# usage: same_game.sh GAME WORK_DIR
set -eu
game=$1 work=$2
mkdir -p "$work"
script='frames 2
buy 0
buy 1
drag 4 0 1 1
battle
frames 200
state
frames 1200
state'
for mode in headless offscreen; do
  rm -f "$work/same_$mode.db"*
  "$game" --headless --autoplay 2 --prefs "$work/same_$mode.db" > /dev/null 2>&1
  echo "$script" | ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" --$mode --script - \
    --prefs "$work/same_$mode.db" 2> /dev/null > "$work/same_$mode.txt"
done
cmp "$work/same_headless.txt" "$work/same_offscreen.txt"
cat "$work/same_offscreen.txt"
