#!/usr/bin/env bash
# Sets everything up, then builds and runs every test three times: in the release build, in the
# address + undefined-behaviour sanitizer build, and built with clang, so both compilers
# must accept the code and decide the same games. Then the WebAssembly build must decide them
# the same again, under Node, and play in Chromium; the threaded tests and the simulator on
# eight threads run under the thread sanitizer, every fuzz target runs briefly, so a
# loader that breaks on a known kind of input shows up here, a short sanitizer soak plays, and
# the drawn game is killed a few times mid-play.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
for preset in release asan clang; do
  echo "== $preset =="
  bash scripts/build.sh "$preset"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j "$jobs"
done
echo "== web =="
bash scripts/web-deps.sh
bash scripts/build.sh web
ctest --preset web -j "$jobs"
echo "== tsan =="
bash scripts/build.sh tsan
ctest --preset tsan -j "$jobs"
echo "== fuzz =="
bash scripts/fuzz.sh 15
echo "== soak =="
bash scripts/soak.sh --short
echo "== kills =="
bash scripts/kill.sh 12
