#!/bin/sh
# `shot FILE` writes a picture only where a picture may go: never over the save, never in place
# of a pipe or a folder. Each refusal is the script's bad line with the real reason, exit 2, and
# the file stays what it was.
# Arguments: the game, a scratch folder.
game=$1
cd "$2" && rm -rf shot_refusals && mkdir shot_refusals && cd shot_refusals || exit 1
mkfifo pipe && mkdir folder || exit 1

shot() {
  printf 'frames 1\nshot %s\n' "$1" | "$game" --offscreen --script - --prefs save.db 2>&1 >/dev/null
  echo "exit $?"
}

shot save.db
head -c 15 save.db | grep -q 'SQLite format 3' && echo "save kept"
shot pipe
test -p pipe && echo "pipe kept"
shot folder
test -d folder && echo "folder kept"
shot picture.png
head -c 4 picture.png | grep -q PNG && echo "picture written"
