#!/usr/bin/env python3
"""A session played in a real window with real X pointer events and recorded, then replayed.

The window plays in real time, so its frames last what they lasted; the pointer drags, taps
BATTLE and the window is resized before it is closed. The recording must then replay headless,
drawn offscreen and (given the WebAssembly build) under Node to the fingerprint the window had,
and leave the store the window left. A second window is killed outright mid-session: its
recording must still replay up to its last flushed frame.

usage: window_replay.py MERGE_BATTLE CLOSE_WINDOW_PY WORK_DIR [MERGE_BATTLE_JS]
Exits 77 (skipped) where Xvfb or xdotool is missing.
"""

import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb_display  # noqa: E402

SKIP = 77


class Failure(Exception):
    pass


def xdotool(env, *args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30, env=env)
    if done.returncode != 0:
        raise Failure("xdotool %s: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout


def points(game, work):
    """Where BATTLE and two fighters are on a 540 x 960 screen, from the top-left corner."""
    script = "frames 2\nui\ncell 2 2\ncell 3 2\n"
    done = subprocess.run([game, "--headless", "--screen", "540x960", "--prefs",
                           os.path.join(work, "points.db"), "--script", "-"], input=script,
                          capture_output=True, text=True, timeout=120)
    lines = done.stdout.splitlines()
    battle = next(e["screen"] for e in json.loads(lines[0]) if e["name"] == "Battle")
    return (battle["x"], battle["y"]), json.loads(lines[1])["grab"], json.loads(lines[2])["drop"]


def store_rows(path):
    with sqlite3.connect(path) as db:
        return db.execute("SELECT key, value FROM prefs ORDER BY key").fetchall()


def fresh(*paths):
    for path in paths:
        for suffix in ("", "-wal", "-shm", "-journal", ".lock"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)


def play_window(game, env, work, name, kill):
    """Plays a window session with the pointer; closes it, or with `kill` SIGKILLs it."""
    recording = os.path.join(work, name + ".txt")
    store = os.path.join(work, name + ".db")
    fresh(store, recording)
    battle, grab, drop = points(game, work)
    process = subprocess.Popen([game, "--record", recording, "--prefs", store, "--seed", "3",
                                "--screen", "540x960"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    window = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Merge Battle$").split()[0]

    def move(point):
        xdotool(env, "mousemove", "--sync", "--window", window, str(round(point[0])),
                str(round(point[1])))
        time.sleep(0.05)

    time.sleep(0.5)
    move(grab)
    xdotool(env, "mousedown", "1")
    for step in range(1, 7):
        move((grab[0] + (drop[0] - grab[0]) * step / 6, grab[1] + (drop[1] - grab[1]) * step / 6))
    xdotool(env, "mouseup", "1")
    time.sleep(0.3)
    move(battle)
    xdotool(env, "click", "1")
    time.sleep(1.5)
    xdotool(env, "windowsize", "--sync", window, "600", "900")
    time.sleep(1.5)
    if kill:
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=60)
        return recording, store
    subprocess.run([sys.executable, CLOSE_WINDOW, window], env=env, check=True, timeout=30)
    _, errors = process.communicate(timeout=120)
    if process.returncode != 0:
        raise Failure("the window ended with %d: %s" % (process.returncode, errors.decode()[-500:]))
    return recording, store


def replay(command, recording, store, expect_end=True):
    fresh(store)
    done = subprocess.run(command + ["--replay", recording, "--prefs", store],
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise Failure("%s: exit %d %s" % (" ".join(command), done.returncode, done.stderr[-800:]))
    last = done.stdout.splitlines()[-1]
    found = re.fullmatch(r"replayed (\d+) frames: fingerprint ([0-9a-f]{16})", last)
    if not found:
        raise Failure("%s printed %r" % (" ".join(command), last))
    cut = "stops without its end line" in done.stderr
    if cut == expect_end:
        raise Failure("%s: a recording %s said %r" % (" ".join(command),
                      "with its end" if expect_end else "cut off", done.stderr[-300:]))
    return int(found.group(1)), found.group(2)


def check_window_session(game, wasm, env, work):
    recording, store = play_window(game, env, work, "window", kill=False)
    text = open(recording).read()
    end = re.search(r"^end (\d+) ([0-9a-f]{16})$", text, re.M)
    if not end:
        raise Failure("the recording has no end line")
    durations = set(re.findall(r"^frame \d+ (\S+)$", text, re.M))
    if len(durations) < 3:
        raise Failure("the window's frames all lasted the same: %s" % durations)
    for needed in (r"^touch down \S+ \S+ -?\d+$", r"^touch up -?\d+$", r"^touches$", r"^resize 600 900$"):
        if not re.search(needed, text, re.M):
            raise Failure("the recording lacks a line like %s" % needed)
    expected = (int(end.group(1)), end.group(2))
    rows = store_rows(store)
    runs = [("headless", [game]), ("offscreen", [game, "--offscreen"])]
    if wasm:
        # Node's game finds no assets beside its executable: the source tree's, which the native
        # game found beside its own.
        assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
        runs.append(("node", ["node", "--no-experimental-fetch", wasm, "--assets", assets]))
    for name, command in runs:
        replayed_store = os.path.join(work, "replayed_%s.db" % name)
        got = replay(command, recording, replayed_store)
        if got != expected:
            raise Failure("%s replayed %s, the window ended at %s" % (name, got, expected))
        if store_rows(replayed_store) != rows:
            raise Failure("%s left another store than the window" % name)
    return expected[0], len(durations), [name for name, _ in runs]


def check_killed_session(game, env, work):
    recording, _ = play_window(game, env, work, "killed", kill=True)
    checks = re.findall(r"^fingerprint (\d+) ", open(recording).read(), re.M)
    if not checks:
        raise Failure("the killed window flushed no fingerprint")
    frames, _ = replay([game], recording, os.path.join(work, "killed_replayed.db"),
                       expect_end=False)
    if frames < int(checks[-1]):
        raise Failure("the killed recording replayed %d frames, it holds %s" % (frames, checks[-1]))
    return frames


def main():
    global CLOSE_WINDOW
    game, CLOSE_WINDOW, work = sys.argv[1:4]
    wasm = sys.argv[4] if len(sys.argv) > 4 else None
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("window replay: no Xvfb or xdotool here, skipped")
        return SKIP
    os.makedirs(work, exist_ok=True)
    started = xvfb_display.start_xvfb(range(141, 190), "1024x1024x24")
    if not started:
        print("window replay failed: no Xvfb display could be started")
        return 1
    server, display = started
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        frames, durations, modes = check_window_session(game, wasm, env, work)
        killed = check_killed_session(game, env, work)
    except Failure as failure:
        print("window replay failed: %s" % failure)
        return 1
    finally:
        xvfb_display.stop_xvfb(server)
    print("window session of %d frames (%d frame times) replayed the same: %s; killed one "
          "replayed %d frames" % (frames, durations, ", ".join(modes), killed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
