#!/usr/bin/env bash
# Prints what a player downloads for the page: each file as served and gzip-compressed (what a
# server that compresses sends), then the total.
# usage: download-split.sh [PAGE_DIR]   (default build/web)
set -euo pipefail
page="${1:-$(dirname "$0")/../build/web}"
total=0 total_gzip=0
printf '%-20s %10s %10s\n' file bytes gzip
for file in index.html page.js merge_battle.js merge_battle.wasm merge_battle.data; do
  [ -f "$page/$file" ] || { echo "download-split.sh: no $file in $page: build the page first" >&2; exit 1; }
  bytes=$(stat -c %s "$page/$file")
  gzipped=$(gzip -9 -c "$page/$file" | wc -c)
  printf '%-20s %10d %10d\n' "$file" "$bytes" "$gzipped"
  total=$((total + bytes)) total_gzip=$((total_gzip + gzipped))
done
printf '%-20s %10d %10d\n' total "$total" "$total_gzip"
