#!/bin/sh
# Draws a scripted moment offscreen and compares it with its golden image.
# usage: golden.sh GAME COMPARE WORK_DIR NAME SCRIPT GOLDEN [SCREEN]
# SCREEN is the drawn size, WIDTHxHEIGHT; without it the game's own default.
# The store starts from two autoplayed levels, past the tutorial, so fighters can be bought and
# dragged. A script may choose another start on its first line:
#   # store: fresh                      a new game, at the tutorial's first battle
#   # store: autoplay N [KEY=VALUE...]  N autoplayed levels, then each stored KEY (without the
#                                       game's key prefix) set to the whole number VALUE
# and its second line may name the ad network's settings, a file beside the script:
#   # ads: FILE
# A line "# options: --sdk-sample" anywhere in the script opens the SDK sample screen.
# MB_UPDATE_GOLDENS=1 copies the drawn frame over the golden instead of comparing.
set -eu
game=$1 compare=$2 work=$3 name=$4 script=$5 golden=$6 screen=${7:-}
mkdir -p "$work"
store="$work/$name.db"
actual="$work/$name.png"
rm -f "$store"* "$actual" "$actual.diff.png"
start=$(sed -n '1s/^# store: *//p' "$script")
[ -n "$start" ] || start="autoplay 2"
set -- $start
case $1 in
  fresh) ;;
  autoplay)
    "$game" --headless --autoplay "$2" --prefs "$store" > /dev/null 2>&1
    shift 2
    for pair in "$@"; do
      key=${pair%%=*} value=${pair#*=}
      case $key in ''|*[!A-Za-z0-9_]*) echo "$script: line 1: bad store key in '$pair'" >&2; exit 2 ;; esac
      case $value in ''|-|*[!0-9-]*|?*-*) echo "$script: line 1: '$pair' needs a whole number" >&2; exit 2 ;; esac
      sqlite3 "$store" "INSERT OR REPLACE INTO prefs(key, value) VALUES ('KRU_merge_096__$key', $value)"
    done ;;
  *) echo "$script: line 1: expected '# store: fresh' or '# store: autoplay N [KEY=VALUE...]'" >&2; exit 2 ;;
esac
ads=$(sed -n '2s/^# ads: *//p' "$script")
sample=$(sed -n 's/^# options: *--sdk-sample *$/--sdk-sample/p' "$script" | head -n 1)
# The GL driver keeps a few allocations to the end; a sanitizer build must not count them as ours.
sed "s|@SHOT@|$actual|" "$script" | ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" --offscreen $sample --script - --prefs "$store" ${screen:+--screen "$screen"} ${ads:+--ads-settings "$(dirname "$script")/$ads"} > /dev/null 2>&1
if [ "${MB_UPDATE_GOLDENS:-}" = 1 ]; then
  cp "$actual" "$golden"
  echo "updated $golden"
  exit 0
fi
exec "$compare" "$golden" "$actual"
