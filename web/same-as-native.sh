#!/usr/bin/env bash
# Plays the same games with the native game and its WebAssembly build under Node and requires
# every byte they print and store-derived line to be the same: autoplayed levels, then a script
# reading state, the interface and the log.
# usage: same-as-native.sh NATIVE_BINARY WASM_JS SOURCE_DIR WORK_DIR
set -euo pipefail
native="$1" wasm="$2" source="$3" work="$4"
rm -rf "$work" && mkdir -p "$work/native" "$work/wasm"

script="$work/script.txt"
cat >"$script" <<'SCRIPT'
frames 2
state
ui
buy 0
buy 0
frames 30
state
log
battle
frames 1500
state
ui
log
SCRIPT

run() {
  local kind="$1"
  shift
  local dir="$work/$kind"
  "$@" --headless --autoplay 60 --seed 5 --assets "$source/assets" --prefs "$dir/prefs.db" \
    >"$dir/autoplay.all" 2>"$dir/autoplay.err"
  # The closing line tells the time it took, which is allowed to differ.
  grep -v '^played [0-9]* levels in' "$dir/autoplay.all" >"$dir/autoplay.txt"
  "$@" --headless --script "$script" --seed 9 --assets "$source/assets" --prefs "$dir/script.db" \
    >"$dir/script.txt" 2>"$dir/script.err"
  sqlite3 "$dir/prefs.db" 'SELECT * FROM prefs ORDER BY 1' >"$dir/store.txt" 2>&1 || true
}
run native "$native"
run wasm node --no-experimental-fetch "$wasm"

status=0
for file in autoplay.txt autoplay.err script.txt script.err store.txt; do
  if ! cmp -s "$work/native/$file" "$work/wasm/$file"; then
    echo "differs: $file"
    diff "$work/native/$file" "$work/wasm/$file" | head -20
    status=1
  fi
done
lines="$(wc -l <"$work/native/autoplay.txt")"
if [ "$lines" -lt 60 ]; then
  echo "the native autoplay printed only $lines lines"
  status=1
fi
[ "$status" -eq 0 ] && echo "same as native: autoplay ($lines lines), script, store"
exit "$status"
