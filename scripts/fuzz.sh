#!/usr/bin/env bash
# Builds the fuzz targets and runs every one side by side for SECONDS (default 60):
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]        e.g. bash scripts/fuzz.sh 600 store script
# Each target grows its own corpus under build/fuzz/grown/ from the seeds in tests/fuzz/corpus/
# and the shipped files; an input that crashes, leaks or hangs is written to
# build/fuzz/findings/TARGET/ (crash-*, leak-*, timeout-*, oom-*) and reproduces with
# `build/fuzz/fuzz/fuzz_TARGET FILE`.
# FUZZ_JOBS caps how many run at once (default: all); FUZZ_FLAGS adds libFuzzer flags.
# Prints per target the executions, the coverage (edges) and the findings; exits 1 on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
all=(scene fighters levels presets materials ads figure font wav script options store balance)
targets=("${@:-${all[@]}}")
jobs="${FUZZ_JOBS:-${#targets[@]}}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

bin=build/fuzz/fuzz
out=build/fuzz

dictionary() {
  case "$1" in
    scene | fighters | levels | presets | materials | ads) echo tests/fuzz/json.dict ;;
    script) echo tests/fuzz/script.dict ;;
    options) echo tests/fuzz/options.dict ;;
  esac
}

# Seeds beyond the committed ones: the files the game itself ships or builds.
extra_seeds() {
  case "$1" in
    figure) echo "$out/figures" ;;
    font) echo assets/fonts ;;
    wav) echo "$out/sounds" ;;
  esac
}

run_one() {
  local target="$1" dict extra
  local grown="$out/grown/$target" findings="$out/findings/$target"
  mkdir -p "$grown" "$findings" tests/fuzz/corpus/"$target"
  dict="$(dictionary "$target")"
  extra="$(extra_seeds "$target")"
  # shellcheck disable=SC2086
  "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" ${dict:+-dict="$dict"} ${FUZZ_FLAGS:-} \
    "$grown" tests/fuzz/corpus/"$target" $extra >"$out/logs/$target.log" 2>&1 || true
}

mkdir -p "$out/logs"
running=0
for target in "${targets[@]}"; do
  [ -x "$bin/fuzz_$target" ] || { echo "fuzz: no target '$target' (${all[*]})" >&2; exit 2; }
  rm -f "$out/logs/$target.log"
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

found=0
printf '%-10s %12s %9s %9s %8s\n' target executions exec/s coverage findings
for target in "${targets[@]}"; do
  log="$out/logs/$target.log"
  executions="$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')"
  speed="$(grep -ho 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2 + 0}')"
  # Slow inputs are kept too (slow-unit-*), but only as hints: a loaded machine makes them.
  findings="$(find "$out/findings/$target" -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  printf '%-10s %12s %9s %9s %8s\n' "$target" "$executions" "$speed" "${coverage:-0}" "$findings"
  found=$((found + findings))
done
if [ "$found" -gt 0 ]; then
  echo "fuzz: $found finding(s), in $out/findings/ (logs in $out/logs/)"
  exit 1
fi
