#!/usr/bin/env bash
# Makes a store of a full board before its battle: the tutorial done, money to spare and the
# level whose enemy half is full (15 from the level data), then the game itself buys 15 fighters.
# usage: battle-store.sh NATIVE_GAME STORE   (STORE must not exist yet)
set -euo pipefail
game="$1" store="$2"
[ ! -e "$store" ] || { echo "battle-store.sh: $store exists already" >&2; exit 1; }
"$game" --headless --prefs "$store" --frames 1 >/dev/null 2>&1
python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany('INSERT OR REPLACE INTO prefs VALUES (?, ?)', [
    ('KRU_merge_096__tutor', 7), ('KRU_merge_096__money', 1000000000),
    ('KRU_merge_096__current_level', 22)])
db.commit()
PY
script="$(mktemp)"
trap 'rm -f "$script"' EXIT
{
  echo 'frames 2'
  for i in $(seq 0 14); do echo "buy $((i % 4))"; echo 'frames 1'; done
  echo 'frames 2'
  echo 'state'
} >"$script"
"$game" --headless --prefs "$store" --script "$script" 2>/dev/null | tail -1 | python3 -c '
import json, sys
state = json.loads(sys.stdin.read())
sides = [u["side"] for u in state["units"]]
if (state["stage"], sides.count("player"), sides.count("enemy")) != ("run", 15, 15):
    sys.exit("battle-store.sh: the store holds %d v %d in %s, not 15 v 15 in the shop"
             % (sides.count("player"), sides.count("enemy"), state["stage"]))'
rm -f "$store.lock"
