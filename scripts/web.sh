#!/usr/bin/env bash
# The game in the browser: sets up what is missing, builds the page into build/web/ and serves it on
# http://127.0.0.1:PORT/ (loopback only) until stopped.
# usage: scripts/web.sh [--port N] [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [[ "${2:-}" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] ||
        { echo "web.sh: --port expects a number from 1 to 65535" >&2; exit 2; }
      port="$2"
      shift 2
      ;;
    --build-only) build_only=1; shift ;;
    *) echo "web.sh: unknown option '$1' (expected --port N or --build-only)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
# The figures and sounds of the page are made by the native tools.
bash scripts/build.sh release
bash scripts/web-deps.sh
bash scripts/build.sh web
echo "web.sh: built build/web/index.html"
[ "$build_only" -eq 1 ] && exit 0

echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
