#!/bin/sh
# Draws a scripted moment offscreen and compares it with its golden image.
# usage: golden.sh GAME COMPARE WORK_DIR NAME SCRIPT GOLDEN [SCREEN]
# SCREEN is the drawn size, WIDTHxHEIGHT; without it the game's own default.
# The store starts from two autoplayed levels, past the tutorial, so fighters can be bought and
# dragged. MB_UPDATE_GOLDENS=1 copies the drawn frame over the golden instead of comparing.
set -eu
game=$1 compare=$2 work=$3 name=$4 script=$5 golden=$6 screen=${7:-}
mkdir -p "$work"
store="$work/$name.db"
actual="$work/$name.png"
rm -f "$store"* "$actual" "$actual.diff.png"
"$game" --headless --autoplay 2 --prefs "$store" > /dev/null 2>&1
# The GL driver keeps a few allocations to the end; a sanitizer build must not count them as ours.
sed "s|@SHOT@|$actual|" "$script" | ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" --offscreen --script - --prefs "$store" ${screen:+--screen "$screen"} > /dev/null 2>&1
if [ "${MB_UPDATE_GOLDENS:-}" = 1 ]; then
  cp "$actual" "$golden"
  echo "updated $golden"
  exit 0
fi
exec "$compare" "$golden" "$actual"
