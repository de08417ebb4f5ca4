#!/usr/bin/env bash
# Fails on an include that points up the layers: platform < game < scene < app. An include that
# names its layer ("game/units/KRU_Unit.h") and one relative to its file ("../../scene/X.h") are
# both read. The build's include roots refuse most of these already; this also covers headers
# no library compiles and relative paths, which no include root stops.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the repository's src/)
set -euo pipefail
root="$(cd "${1:-"$(dirname "$0")/../src"}" && pwd)"

declare -A rank=([platform]=0 [game]=1 [scene]=2 [app]=3)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'

# The layer of a path below the root; files at the top (main.cpp) are the executable's.
layer_of() {
  case "$1" in
    */*) layer="${1%%/*}" ;;
    *) layer=app ;;
  esac
}

found=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  [[ "${rest#*:}" =~ $include ]] || continue
  target="${BASH_REMATCH[1]}"
  layer_of "${file#"$root"/}"
  from="$layer"
  case "$target" in
    ./* | ../*)
      resolved="$(realpath -m "$(dirname "$file")/$target")"
      case "$resolved" in
        "$root"/*) layer_of "${resolved#"$root"/}" && to="$layer" ;;
        *) continue ;;
      esac
      ;;
    *) to="${target%%/*}" ;;
  esac
  [ -n "$to" ] || continue
  if [ "${rank[$to]:--1}" -gt "${rank[$from]:--1}" ]; then
    echo "${file#"$root"/}:$line: includes \"$target\": $from code may not include $to"
    found=1
  fi
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$root")

if [ "$found" -ne 0 ]; then
  echo "check-layers: includes point up (platform < game < scene < app)" >&2
  exit 1
fi
echo "check-layers: no include points up"
