#!/usr/bin/env bash
# Prints the drawn-frame figures of the page in Chromium (headless, SwiftShader's WebGL 2, a phone
# of 390 x 844 CSS pixels at pixel ratio 3) beside the native game drawing offscreen at the same
# 1170 x 2532 pixels, in one run: a frame in the shop (the HUD and 30 fighters) and a frame of the
# 15 v 15 battle. Both start on one store, made by battle-store.sh, and both leave a screenshot of
# each state in the work folder (look at them).
# usage: frame-figures.sh [NATIVE_BUILD [PAGE_DIR [WORK_DIR]]]
#   (defaults build/release, the page's build folder, build/wasm/frames)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=web/page-dir.sh
source "$here/page-dir.sh"
native="${1:-$here/../build/release}"
page="${2:-$page_dir_default}"
work="${3:-$here/../build/wasm/frames}"
for need in "$native/merge_battle" "$native/bench/bench_saved_frames" "$page/merge_battle.wasm"; do
  [ -e "$need" ] || { echo "frame-figures.sh: no $need: build the release and the page first" >&2; exit 1; }
done
rm -rf "$work" && mkdir -p "$work"
store="$work/battle.db"
bash "$here/battle-store.sh" "$native/merge_battle" "$store"

# The native game's pictures of the same two states, from a copy of the store.
cp "$store" "$work/pictures.db"
"$native/merge_battle" --offscreen --screen 1170x2532 --prefs "$work/pictures.db" --script - <<SCRIPT >/dev/null 2>"$work/pictures.log"
frames 30
shot $work/shop-native.png
press Battle
until battle 600
frames 120
shot $work/battle-native.png
SCRIPT

"$native/bench/bench_saved_frames" "$store" 1170x2532 --benchmark_format=json 2>/dev/null >"$work/native.json"
browser="$(bash "$here/browser-test.sh" "$page" "$work" "$here/../tests/web/frames.mjs" "$store")"
python3 - "$work/native.json" "$browser" <<'PY'
import json, sys
native = {b['name'].split('/')[0]: b for b in json.load(open(sys.argv[1]))['benchmarks']}
browser = json.loads(sys.argv[2].strip().splitlines()[-1])
rows = [('shop frame (HUD, 30 fighters)', native['BM_SavedShopFrame'], browser['shop']),
        ('15 v 15 battle frame, 2-8 s', native['BM_SavedBattleFrame'], browser['battle'])]
print('%-32s %8s %18s   %s' % ('median ms a frame', 'native', 'Chromium (mean)', 'frames; fighters standing first -> last'))
for name, n, b in rows:
    print('%-32s %8.1f %10.1f (%5.1f)   native %d, %d -> %d; Chromium %d (game %d), %d -> %d' % (
        name, n['median_ms'], b['median_ms'], b['mean_ms'], n['frames'], n['fighters_first'], n['fighters_last'],
        b['frames'], b['game_frames'], b['fighters_first'], b['fighters_last']))
PY
echo "screenshots: $work/{shop,battle}{,-native}.png"
