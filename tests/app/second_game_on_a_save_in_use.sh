#!/bin/sh
# A second game started on a save that a running game holds stops with exit code 2 and one
# line; the first game plays on and exits 0.
# Arguments: the game, a scratch folder, the content folder.
game=$1
cd "$2" && rm -rf in_use && mkdir in_use && cd in_use && mkfifo script || exit 1

# The first game opens the save, then waits for its script to be written.
"$game" --headless --script script --assets "$3" --prefs save.db >first.out 2>first.err &
first=$!
# The lock is taken before the database file is made.
tries=0
while [ ! -e save.db ] && [ $tries -lt 400 ]; do
  sleep 0.05
  tries=$((tries + 1))
done

"$game" --headless --frames 1 --assets "$3" --prefs save.db 2>second.err
second=$?
cat second.err

timeout 10 sh -c "printf 'frames 2\nstate\n' >script"
wait $first
first_code=$?

test $second -eq 2 && test "$(wc -l <second.err)" -eq 1 && test $first_code -eq 0 &&
  grep -q '"frame":2' first.out && ! grep -q 'prefs' first.err && echo 'checks passed'
