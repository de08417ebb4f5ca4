#!/usr/bin/env bash
# Serves the page on a free loopback port and plays it in Chromium (tests/web/tutorial.mjs).
# usage: browser-test.sh PAGE_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
page="$1" source="$2" work="$3"
mkdir -p "$work"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page" >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
node "$source/tests/web/tutorial.mjs" "http://127.0.0.1:$port/" "$work"
