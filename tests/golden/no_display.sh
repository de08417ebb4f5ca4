#!/bin/sh
# A window where nothing would be shown (no display named, or an SDL video driver that draws
# nowhere) is refused with one line naming both ways to play without a display, exit 2, before
# the store is touched.
# Arguments: the game, a scratch folder.
game=$1
cd "$2" && rm -rf no_display && mkdir no_display && cd no_display || exit 1
for driver in none offscreen dummy evdev; do
  if [ $driver = none ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --frames 1 --prefs $driver.db \
      >out 2>err
  else
    SDL_VIDEODRIVER=$driver "$game" --frames 1 --prefs $driver.db >out 2>err
  fi
  code=$?
  if [ $code -eq 2 ] && [ "$(wc -l <err)" -eq 1 ] && grep -q -- '--offscreen' err &&
    grep -q -- '--headless' err && [ ! -e $driver.db ] && [ ! -s out ]; then
    echo "$driver refused"
  else
    echo "$driver: exit $code"
    cat err
  fi
done
