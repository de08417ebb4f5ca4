#!/usr/bin/env bash
# Plants one include at a time in an empty source tree and expects the layer check to refuse
# exactly those that point up: by layer prefix, by a relative path, in quotes or brackets.
# Usage: planted_includes.sh CHECK_SCRIPT WORK_DIR
set -euo pipefail
check="$1"
work="$2"

# expected | file below src/ | include line
cases='
up   | platform/core/Event.h       | #include "game/units/KRU_Unit.h"
up   | game/units/KRU_Unit.cpp     | #include "scene/Content.h"
up   | scene/Content.cpp           | #include <app/RunOptions.h>
up   | platform/render/Font.cpp    | #include "../../game/ui/KRU_GUI.h"
up   | game/flow/KRU_Main.cpp      |   #  include "../../app/Simulator.h"
up   | platform/core/Log.h         | #include "./../../scene/Content.h"
fine | main.cpp                    | #include "app/RunOptions.h"
fine | game/ui/KRU_GUI.h           | #include "platform/core/Event.h"
fine | scene/Content.cpp           | #include "../game/ui/KRU_GUI.h"
fine | app/Simulator.cpp           | #include <scene/Content.h>
fine | platform/core/Log.cpp       | #include "Log.h"
fine | platform/core/Time.h        | #include <glm/vec3.hpp>
fine | game/units/KRU_Unit.h       | // #include "app/Simulator.h" is how it would read
'

failures=0
while IFS='|' read -r expected file line; do
  expected="$(echo $expected)"
  file="$(echo $file)"
  [ -n "$file" ] || continue
  rm -rf "$work" && mkdir -p "$work/src/$(dirname "$file")"
  echo "$line" >"$work/src/$file"
  if bash "$check" "$work/src" >/dev/null 2>&1; then got=fine; else got=up; fi
  if [ "$got" != "$expected" ]; then
    echo "$file with '$line': expected $expected, the check said $got"
    failures=$((failures + 1))
  fi
done <<<"$cases"
rm -rf "$work"
[ "$failures" -eq 0 ] && echo "every planted include judged right"
