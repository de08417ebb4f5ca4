#!/usr/bin/env python3
"""SIGKILLs a drawn game (--offscreen, and a window under Xvfb) at random moments while a script
buys, drags, merges and battles, and checks after every kill that the store passes its integrity
check, holds exactly what one committed frame left, and that the next start plays on.

usage: drawn_kills.py GAME KILLS [--work DIR] [--jobs J] [--seed S] [--modes offscreen,window]

The script prints the state after every frame. A headless replay of it (the game decides exactly
as drawn) copies the store after every frame; a killed game's store must equal the copy of the
last frame it printed or of the frame after it (committed, not yet printed)."""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb_display  # noqa: E402

SCREEN = "180x320"
DT = "0.05"  # 20 frames a second: a battle in a few hundred frames
KEY_PREFIX = "KRU_merge_096_"

# What the script does, in commands of the automation interface; `drag` and `frames` are
# expanded below into single frames, each followed by `state`.
PLAN = """
frames 2
buy 0
buy 0
buy 1
buy 0
frames 10
drag 4 0 2 2
frames 10
drag 2 2 3 2
frames 20
drag 4 1 4 2
frames 7
battle
frames 500
reload
frames 10
buy 0
buy 0
buy 2
frames 10
drag 4 0 2 2
frames 10
drag 4 1 2 0
frames 10
battle
frames 150
"""

DRAG_SETTLE, DRAG_STEPS = 3, 8


def run(args, stdin_text="", env=None, timeout=600):
    return subprocess.run(args, input=stdin_text, capture_output=True, text=True, env=env,
                          timeout=timeout)


def headless(game, db, script):
    return run([game, "--headless", "--screen", SCREEN, "--dt", DT, "--prefs", db, "--script", "-"],
               script)


def cell_points(game, work, cells):
    """Grab and drop points of each cell, bottom-left origin as touches take them."""
    db = os.path.join(work, "cells.db")
    out = headless(game, db, "".join(f"cell {x} {z}\n" for x, z in cells))
    height = int(SCREEN.split("x")[1])
    points = {}
    for line in out.stdout.splitlines():
        cell = json.loads(line)
        points[(cell["x"], cell["z"])] = {
            key: (cell[key][0], height - cell[key][1]) for key in ("grab", "drop")}
    return points


def expand(game, work):
    """The plan as one frame per step, each followed by `state`."""
    lines = [line.split() for line in PLAN.strip().splitlines()]
    cells = {(int(w[1]), int(w[2])) for w in lines if w[0] == "drag"}
    cells |= {(int(w[3]), int(w[4])) for w in lines if w[0] == "drag"}
    points = cell_points(game, work, sorted(cells))
    out = []

    def frames(count):
        out.extend(["frames 1", "state"] * count)

    for words in lines:
        if words[0] == "frames":
            frames(int(words[1]))
        elif words[0] == "drag":
            start = points[(int(words[1]), int(words[2]))]["grab"]
            end = points[(int(words[3]), int(words[4]))]["drop"]
            out.append(f"touch down {start[0]} {start[1]}")
            frames(DRAG_SETTLE)
            for step in range(1, DRAG_STEPS + 1):
                t = step / DRAG_STEPS
                x = start[0] + (end[0] - start[0]) * t
                y = start[1] + (end[1] - start[1]) * t
                out.append(f"touch move {x:.2f} {y:.2f}")
                frames(1)
            frames(DRAG_SETTLE)
            out.append("touch up")
            frames(1)
        else:
            out.append(" ".join(words))
    return "\n".join(out) + "\n"


def stored(db):
    """(integrity, rows) of a store file."""
    connection = sqlite3.connect(db, timeout=10)
    try:
        integrity = connection.execute("PRAGMA integrity_check").fetchone()[0]
        rows = tuple(connection.execute("SELECT key, value FROM prefs ORDER BY key").fetchall())
    finally:
        connection.close()
    return integrity, rows


def reference(game, work, base, script):
    """The store after every frame of a headless replay, by frame number; -1 is the start."""
    db = os.path.join(work, "reference.db")
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(base + suffix):
            shutil.copy(base + suffix, db + suffix)
    snapshots = {-1: stored(db)[1]}
    process = subprocess.Popen(
        [game, "--headless", "--screen", SCREEN, "--dt", DT, "--prefs", db, "--script", "-"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in script.splitlines():
        process.stdin.write(line + "\n")
        process.stdin.flush()
        if line == "state":
            frame = json.loads(process.stdout.readline())["frame"]
            snapshots[frame] = stored(db)[1]
    process.stdin.close()
    if process.wait() != 0:
        sys.exit("kills: the headless replay of the script failed")
    return snapshots


def last_frame(output):
    """The frame of the last whole state line a killed game printed, -1 for none."""
    frame = -1
    for line in output.splitlines():
        try:
            frame = json.loads(line)["frame"]
        except (ValueError, KeyError, TypeError):
            pass  # the line the kill cut short
    return frame


def game_command(game, mode, db, script_file):
    command = [game, "--screen", SCREEN, "--dt", DT, "--prefs", db, "--script", script_file]
    return command + (["--offscreen"] if mode == "offscreen" else [])


def one_kill(game, mode, env, work, index, base, script_file, snapshots, delay):
    folder = os.path.join(work, f"kill_{index}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    db = os.path.join(folder, "prefs.db")
    shutil.copy(base, db)
    with open(os.path.join(folder, "out.txt"), "w") as out:
        process = subprocess.Popen(game_command(game, mode, db, script_file), stdout=out,
                                   stderr=subprocess.DEVNULL, env=env)
        time.sleep(delay)
        ended = process.poll() is not None
        if not ended:
            process.send_signal(signal.SIGKILL)
        process.wait()
    with open(os.path.join(folder, "out.txt")) as out:
        frame = last_frame(out.read())
    problems = []
    integrity, rows = stored(db)
    if integrity != "ok":
        problems.append(f"integrity_check: {integrity}")
    if rows not in (snapshots.get(frame), snapshots.get(frame + 1)):
        problems.append(f"the store matches neither frame {frame} nor {frame + 1} of the replay")
    # The next start opens the same file (the dead game's lock and -wal beside it) and plays.
    after = headless(game, db, "frames 3\nstate\n")
    if after.returncode != 0:
        problems.append(f"the next start exited {after.returncode}: {after.stderr.strip()}")
    else:
        state = json.loads(after.stdout.splitlines()[-1])
        values = dict(rows)
        for field, key in (("money", "_money"), ("level", "_current_level"),
                           ("cost_level", "_cost_level"), ("tutor", "_tutor")):
            if KEY_PREFIX + key in values and state[field] != values[KEY_PREFIX + key]:
                problems.append(f"the next start has {field} {state[field]}, the store "
                                f"{values[KEY_PREFIX + key]}")
    if not problems:
        shutil.rmtree(folder, ignore_errors=True)
    return mode, ended, frame, problems, folder


def start_xvfb():
    started = xvfb_display.start_xvfb(range(91, 140), "640x480x24")
    if not started:
        sys.exit("kills: no Xvfb display could be started")
    return started


def full_run_seconds(game, mode, env, work, base, script_file):
    db = os.path.join(work, f"timing_{mode}.db")
    shutil.copy(base, db)
    started = time.monotonic()
    done = subprocess.run(game_command(game, mode, db, script_file), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, env=env, text=True)
    if done.returncode != 0:
        sys.exit(f"kills: the {mode} game did not play the script: {done.stderr.strip()}")
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("kills", type=int)
    parser.add_argument("--work")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--modes", default="offscreen,window")
    options = parser.parse_args()
    game = os.path.abspath(options.game)
    work = options.work or tempfile.mkdtemp(prefix="mb_kills_")
    os.makedirs(work, exist_ok=True)
    modes = options.modes.split(",")
    randomness = random.Random(options.seed)

    base = os.path.join(work, "base.db")
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(base + suffix):
            os.remove(base + suffix)
    # Past the tutorial, so every button of the plan is there.
    if run([game, "--headless", "--autoplay", "2", "--prefs", base]).returncode != 0:
        sys.exit("kills: the autoplay that makes the starting store failed")
    script = expand(game, work)
    script_file = os.path.join(work, "kills.script")
    with open(script_file, "w") as out:
        out.write(script)
    snapshots = reference(game, work, base, script)

    server, display = (None, None)
    envs = {}
    for mode in modes:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        env.setdefault("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] += ":detect_leaks=0"  # Mesa keeps its allocations
        if mode == "window":
            if server is None:
                server, display = start_xvfb()
            env["DISPLAY"] = display
        envs[mode] = env
    try:
        lengths = {mode: full_run_seconds(game, mode, envs[mode], work, base, script_file)
                   for mode in modes}
        tally = {mode: [0, 0, 0] for mode in modes}  # kills, ended first, failures
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            futures = []
            for index in range(options.kills):
                mode = modes[index % len(modes)]
                delay = randomness.uniform(0.05, lengths[mode] * 1.05)
                futures.append(pool.submit(one_kill, game, mode, envs[mode], work, index, base,
                                           script_file, snapshots, delay))
            for future in concurrent.futures.as_completed(futures):
                mode, ended, frame, problems, folder = future.result()
                tally[mode][0 if not ended else 1] += 1
                if problems:
                    tally[mode][2] += 1
                    print(f"kills: {mode} at frame {frame}: {'; '.join(problems)} ({folder})")
    finally:
        if server is not None:
            xvfb_display.stop_xvfb(server)
    failures = 0
    for mode in modes:
        killed, ended, failed = tally[mode]
        failures += failed
        print(f"kills: {mode}: {killed} killed while playing, {ended} ended before the kill, "
              f"{failed} failed; the whole script takes {lengths[mode]:.1f} s")
    print(f"kills: {options.kills} runs in {time.monotonic() - started:.0f} s, "
          f"{len(snapshots) - 1} frames in the script, {failures} failures")
    if failures == 0 and not options.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
