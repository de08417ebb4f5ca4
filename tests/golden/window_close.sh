#!/bin/sh
# The window's close button ends a scripted and an autoplayed window as it ends a played one:
# the store is closed cleanly (its write-ahead log folded in) and the game exits 0.
# Arguments: the game, a scratch folder, close_window.py. Needs DISPLAY (run under xvfb-run).
game=$1
cd "$2" && rm -rf closing && mkdir closing && cd closing || exit 1

# Waits for the game's window, asks it to close, and gives the game's exit code.
close_run() {
  "$@" >/dev/null 2>run.err &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name 'Merge Battle' | head -n 1)
  sleep 1
  python3 "$close_window" "$window"
  timeout 30 sh -c "while kill -0 $pid 2>/dev/null; do sleep 0.1; done"
  if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid
    echo "still running after the close"
  fi
  wait $pid
}
close_window=$3

close_run "$game" --autoplay 50 --prefs bot.db
echo "autoplay $?"
test -e bot.db && test ! -e bot.db-wal && echo "autoplay store closed"

printf 'frames 100000000\nstate\n' >script
close_run "$game" --script script --prefs script.db
echo "script $?"
test -e script.db && test ! -e script.db-wal && echo "script store closed"

# A script waiting for its next line still hears the close button.
mkfifo lines || exit 1
exec 3<>lines
echo 'frames 2' >&3
close_run "$game" --script lines --prefs waiting.db
echo "waiting script $?"
exec 3>&-
test -e waiting.db && test ! -e waiting.db-wal && echo "waiting script store closed"
