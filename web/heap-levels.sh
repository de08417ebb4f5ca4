#!/usr/bin/env bash
# Prints the page's wasm heap (malloc's bytes in use and the heap's size) every EVERY levels of
# drawn autoplay in Chromium, and fails when it grows after the warm-up levels. The game itself
# grows over its first hundred levels (its line-up gets longer; bench_memory shows it), so the page
# starts on a store the native game has autoplayed PLAYED levels on (0: an empty store).
# usage: heap-levels.sh [LEVELS [EVERY [WARM_LEVEL [PLAYED [NATIVE_BUILD [PAGE_DIR [WORK_DIR]]]]]]]
#   (defaults 50 levels, every 5, warm from the 5th, 100 played, build/release, the page's build
#   folder, build/wasm/heap)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=web/page-dir.sh
source "$here/page-dir.sh"
levels="${1:-50}" every="${2:-5}" warm="${3:-5}" played="${4:-100}"
native="${5:-$here/../build/release}"
page="${6:-$page_dir_default}"
work="${7:-$here/../build/wasm/heap}"
[ -e "$page/merge_battle.wasm" ] || { echo "heap-levels.sh: no page in $page: build it first" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
store=()
if [ "$played" -gt 0 ]; then
  "$native/merge_battle" --headless --prefs "$work/played.db" --autoplay "$played" >/dev/null 2>&1
  rm -f "$work/played.db.lock"
  store=("$work/played.db")
fi
bash "$here/browser-test.sh" "$page" "$work" "$here/../tests/web/heap.mjs" "$levels" "$every" "$warm" "${store[@]}"
