#!/usr/bin/env bash
# The whole 15 v 15 battle natively and under Node, side by side: the two runs take turns, so a
# busy machine slows both alike. Prints each round's microseconds a frame and, from the medians,
# the speed under Node as a share of the native speed.
#   web/node-speed.sh [rounds] [native bench_battle] [bench_battle.js]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
native="${2:-$root/build/release/bench/bench_battle}"
wasm="${3:-$root/build/wasm/web/bench_battle.js}"
for program in "$native" "$wasm"; do
  [ -f "$program" ] || { echo "node-speed: no $program (build the release and web presets)" >&2; exit 1; }
done

# The benchmark checks the frames and fighters of every battle it times; this keeps its
# microseconds a frame.
filter='--benchmark_filter=^BM_BattleGrowth/fighters:30/'
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
us_per_frame() {
  "$@" "$filter" --benchmark_out="$out/run.json" --benchmark_out_format=json >"$out/run.txt" 2>&1 ||
    { cat "$out/run.txt" >&2; return 1; }
  sed -n 's/^ *"us_per_frame": \([0-9.e+-]*\).*/\1/p' "$out/run.json" | head -1 | grep . ||
    { cat "$out/run.txt" >&2; echo "node-speed: no us_per_frame from $*" >&2; return 1; }
}

native_runs=() node_runs=()
for ((round = 1; round <= rounds; round++)); do
  native_runs+=("$(us_per_frame "$native")")
  # Node 20's own fetch breaks this emscripten's loader.
  node_runs+=("$(us_per_frame node --no-experimental-fetch "$wasm")")
  printf 'round %d: native %.2f us a frame, node %.2f us a frame\n' "$round" \
    "${native_runs[-1]}" "${node_runs[-1]}"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
native_median="$(median "${native_runs[@]}")"
node_median="$(median "${node_runs[@]}")"
awk -v n="$native_median" -v w="$node_median" -v r="$rounds" 'BEGIN {
  printf "whole 15 v 15 battle, median of %d rounds: native %.2f us a frame, node %.2f us a frame\n", r, n, w
  printf "node speed: %.2f of native\n", n / w
}'
