#!/usr/bin/env bash
# Plays the game for a long time under the address and undefined-behaviour sanitizers:
#   bash scripts/soak.sh [BATTLES] [LEVELS]      (default 10000 battles, 1000 drawn levels)
#   bash scripts/soak.sh --short                 (CI: 300 battles, 12 drawn levels)
# First whole games of the balance simulator across every level (their battles meet every body
# type of both sides), until BATTLES battles were fought; then LEVELS levels of the drawn game's
# autoplay --offscreen, shared among SOAK_JOBS games (default 4) at SOAK_SCREEN (default 90x160:
# every frame is still drawn, in fewer pixels). Prints wall time, battles or levels, peak RSS and
# the sanitizer reports; exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--short" ]; then
  battles=300 levels=12
else
  battles="${1:-10000}" levels="${2:-1000}"
fi
jobs="${SOAK_JOBS:-4}"
screen="${SOAK_SCREEN:-90x160}"

cmake --preset asan >/dev/null
cmake --build --preset asan --target merge_battle >/dev/null
game="$PWD/build/asan/merge_battle"
work="$PWD/build/asan/soak"
rm -rf "$work"
mkdir -p "$work/reports"
# Every report goes to a file of its own; the first one stops its process.
export ASAN_OPTIONS="log_path=$work/reports/asan:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$work/reports/ubsan:print_stacktrace=1:halt_on_error=1"
failed=0

peak_rss() { sort -n "$@" 2>/dev/null | tail -1; }

# --- whole games -----------------------------------------------------------------------------
layouts="$(grep -o '"types_0"' assets/levels.json | wc -l)"
started=$SECONDS
fought=0 batch=0 runs_per_batch=$((jobs * 4))
while [ "$fought" -lt "$battles" ]; do
  out="$work/sim/$batch"
  mkdir -p "$out"
  if ! /usr/bin/time -f '%M' -o "$work/sim_rss_$batch" "$game" simulate \
    --levels "0-$((layouts - 1))" --runs "$runs_per_batch" --jobs "$jobs" \
    --seed $((1 + batch * runs_per_batch)) --out "$out" >"$out/table.txt" 2>&1; then
    echo "soak: simulate batch $batch failed (see $out/table.txt)"
    failed=1
    break
  fi
  # games x mean tries per level = the battles fought on it
  fought=$((fought + $(awk -F, 'NR > 1 {s += $2 * $3} END {printf "%d", s + 0.5}' "$out/balance.csv")))
  batch=$((batch + 1))
done
echo "soak: $fought battles in $((batch * runs_per_batch)) whole games of levels 0-$((layouts - 1))" \
  "on $jobs threads, $((SECONDS - started)) s, peak RSS $(peak_rss "$work"/sim_rss_*) KiB"

# --- drawn autoplay --------------------------------------------------------------------------
# Mesa keeps its allocations to the end of the process: leaks are looked for in the games above.
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
started=$SECONDS
played=0
for ((job = 0; job < jobs; job++)); do
  share=$(((levels + job) / jobs))
  [ "$share" -gt 0 ] || continue
  (
    SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$work/drawn_rss_$job" "$game" --offscreen \
      --screen "$screen" --seed $((job + 1)) --autoplay "$share" --prefs "$work/drawn_$job.db" \
      >"$work/drawn_$job.txt" 2>"$work/drawn_$job.err" || echo "exit $?" >>"$work/drawn_$job.err"
  ) &
done
wait
for ((job = 0; job < jobs; job++)); do
  [ -f "$work/drawn_$job.txt" ] || continue
  played=$((played + $(grep -c '^level ' "$work/drawn_$job.txt" || true)))
  if grep -q '^exit ' "$work/drawn_$job.err"; then
    echo "soak: drawn game $job failed (see $work/drawn_$job.err)"
    failed=1
  fi
done
echo "soak: $played of $levels drawn levels (--offscreen --screen $screen, $jobs games side by" \
  "side), $((SECONDS - started)) s, peak RSS $(peak_rss "$work"/drawn_rss_*) KiB"
[ "$played" -eq "$levels" ] || failed=1

reports="$(find "$work/reports" -type f | wc -l)"
echo "soak: $reports sanitizer reports"
if [ "$reports" -gt 0 ]; then
  head -40 "$work"/reports/*
  failed=1
fi
exit "$failed"
