#!/bin/sh
# SIGTERM and SIGINT close every kind of run as a closed window does: the store is shut cleanly
# (its write-ahead log folded in and removed), then the game ends by that signal (exit 143 or
# 130 in a shell). Each run would go on for hours without the signal.
# Arguments: the game, a scratch folder, the test content, the shipped content (with fonts).
game=$1
cd "$2" && rm -rf closing_signals && mkdir closing_signals && cd closing_signals || exit 1
tiny=$3
assets=$4

# Sends the signal after two seconds; a game still there ten seconds later is killed (137).
signalled() {
  name=$1
  signal=$2
  shift 2
  timeout --preserve-status -k 10 -s "$signal" 2 "$@" --prefs "$name.db" >/dev/null 2>"$name.err"
  code=$?
  if test -e "$name.db" && test ! -e "$name.db-wal"; then closed=closed; else closed=open; fi
  echo "$name $code $closed"
}

signalled headless_frames TERM "$game" --headless --frames 1000000000 --assets "$tiny"
signalled headless_autoplay INT "$game" --headless --autoplay 100000 --assets "$tiny"
# A script waiting for its next line hears the signal too.
mkfifo lines || exit 1
exec 3<>lines
signalled headless_waiting_script TERM "$game" --headless --script lines --assets "$tiny"
exec 3>&-
printf 'frames 100000000\n' >long.script
signalled offscreen_frames TERM "$game" --offscreen --frames 1000000000 --assets "$assets"
signalled offscreen_script INT "$game" --offscreen --script long.script --assets "$assets"
signalled offscreen_autoplay TERM "$game" --offscreen --autoplay 100000 --assets "$assets"
