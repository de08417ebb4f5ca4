#!/usr/bin/env bash
# Serves the page on a free loopback port and runs one of tests/web's Chromium tests on it.
# usage: browser-test.sh PAGE_DIR WORK_DIR TEST.mjs [TEST ARGUMENTS...]
#   (the test gets the page's address, WORK_DIR and its own arguments)
set -euo pipefail
page="$1" work="$2" test="$3"
shift 3
mkdir -p "$work"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page" >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
node "$test" "http://127.0.0.1:$port/" "$work" "$@"
