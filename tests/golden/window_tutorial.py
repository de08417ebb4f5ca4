#!/usr/bin/env python3
"""Plays the tutorial's first levels in a real window with real X input events.

The game runs a script from standard input in a window, so frames advance only when asked;
this driver watches through `state`, `ui` and `cell` and acts only with xdotool's pointer:
the lost first battle, the tutorial's purchase, the merge, the move, the won battle. Then it
checks what the store kept.

usage: window_tutorial.py MERGE_BATTLE WORK_DIR   (needs DISPLAY, e.g. under xvfb-run)
"""

import json
import os
import select
import sqlite3
import subprocess
import sys
import time

SCREEN = (540, 960)
# Software GL in a window takes about 15 ms a frame; a battle runs some thousand frames.
REPLY_SECONDS = 120
FLOW_SECONDS = 600
BATTLE_FRAMES = 36000
KEY = "KRU_merge_096_"


class Failure(Exception):
    pass


class Game:
    def __init__(self, binary, work):
        self.store = os.path.join(work, "window_tutorial.db")
        self.failed_shot = os.path.join(work, "window_tutorial_failed.png")
        for old in [self.store + suffix for suffix in ("", "-wal", "-shm", "-journal", ".lock")] + [
                self.failed_shot]:
            if os.path.exists(old):
                os.remove(old)
        self.errors_path = os.path.join(work, "window_tutorial.err")
        self.errors = open(self.errors_path, "wb")
        self.process = subprocess.Popen(
            [binary, "--script", "-", "--prefs", self.store, "--screen",
             "%dx%d" % SCREEN, "--seed", "1"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors)
        self.pending = b""
        self.last_state = None
        self.doing = "starting the game"
        self.started = time.monotonic()

    def send(self, line):
        try:
            self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Failure("the game stopped reading its script")

    def reply(self):
        deadline = time.monotonic() + REPLY_SECONDS
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no answer from the game in %d s" % REPLY_SECONDS)
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            if not chunk:
                raise Failure("the game ended (exit %s)" % self.process.wait())
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return json.loads(line)

    def ask(self, command):
        self.send(command)
        return self.reply()

    # Runs frames and waits until they ran, so an X event sent next lands in a later frame.
    def frames(self, count):
        self.send("frames %d" % count)
        self.last_state = self.ask("state")
        if time.monotonic() - self.started > FLOW_SECONDS:
            raise Failure("the tutorial took longer than %d s" % FLOW_SECONDS)
        return self.last_state

    def element(self, name):
        for element in self.ask("ui"):
            if element["name"] == name and element["kind"] == "button":
                return element
        return None

    def wait(self, what, test, most_frames, every=10):
        self.doing = "waiting for " + what
        for _ in range(0, most_frames, every):
            found = test(self.last_state)
            if found:
                return found
            self.frames(every)
        raise Failure("gave up after %d frames" % most_frames)

    def finish(self):
        self.doing = "ending the script"
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout=REPLY_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the game did not end once its script did")
        if code != 0:
            raise Failure("the game ended with exit code %d" % code)

    # What the window showed when the flow went wrong, for whoever reads the failure.
    def shoot(self, path):
        if self.process.poll() is not None:
            return False
        try:
            self.send("shot " + path)
            self.ask("state")
            return True
        except (Failure, json.JSONDecodeError):
            return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.errors.close()


class Pointer:
    """The X pointer over the game's window; its left button is the finger."""

    def __init__(self, game):
        self.game = game
        game.doing = "looking for the game's window"
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Merge Battle$")
        self.window = found.split()[0]

    def xdotool(self, *args):
        try:
            done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not return" % " ".join(args))
        if done.returncode != 0:
            raise Failure("xdotool %s: exit %d %s" % (" ".join(args), done.returncode,
                                                      done.stderr.strip()))
        return done.stdout

    def move(self, point):
        self.xdotool("mousemove", "--sync", "--window", self.window,
                     str(round(point[0])), str(round(point[1])))

    def tap(self, point):
        self.move(point)
        self.game.frames(2)
        self.xdotool("mousedown", "1")
        self.game.frames(3)
        self.xdotool("mouseup", "1")
        self.game.frames(3)

    # As a thumb drags: down on the fighter, a few steps, a short rest, then up.
    def drag(self, start, end, steps=6):
        self.move(start)
        self.game.frames(2)
        self.xdotool("mousedown", "1")
        self.game.frames(2)
        for step in range(1, steps + 1):
            t = step / steps
            self.move((start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t))
            self.game.frames(1)
        self.game.frames(2)
        self.xdotool("mouseup", "1")
        self.game.frames(3)


def press(game, pointer, name, most_frames=900):
    """Taps the button once it is shown and takes touches."""
    def ready(_):
        button = game.element(name)
        return button if button and button["interactable"] else None
    button = game.wait("the button '%s'" % name, ready, most_frames)
    game.doing = "tapping '%s' at %s" % (name, button["screen"])
    pointer.tap((button["screen"]["x"], button["screen"]["y"]))


def player_at(state, x, z):
    for unit in state["units"]:
        if unit["side"] == "player" and unit["x"] == x and unit["z"] == z:
            return unit
    return None


def step_reached(step):
    return lambda state: state["tutor"] >= step


def stage_is(*stages):
    return lambda state: state["stage"] in stages


def drag_cells(game, pointer, start, end):
    grab = game.ask("cell %d %d" % start)["grab"]
    drop = game.ask("cell %d %d" % end)["drop"]
    game.doing = "dragging from cell %s at %s to cell %s at %s" % (start, grab, end, drop)
    pointer.drag(grab, drop)


def play(game):
    game.frames(1)
    pointer = Pointer(game)
    if game.last_state["tutor"] != 0 or game.last_state["level"] != 0:
        raise Failure("a fresh store should start at step 0 of level 0")

    press(game, pointer, "Battle")
    game.wait("the first battle to start", stage_is("battle", "fail", "win"), 60)
    game.wait("the first battle to end", stage_is("fail", "win"), BATTLE_FRAMES, every=120)
    if game.last_state["stage"] != "fail":
        raise Failure("the tutorial's first battle should be lost")
    press(game, pointer, "Fail Close")
    game.wait("tutorial step 1", step_reached(1), 300)

    press(game, pointer, "Buy Tutorial")
    game.wait("tutorial step 2 with fighters at (2, 2) and (3, 2)",
              lambda s: s["tutor"] >= 2 and player_at(s, 2, 2) and player_at(s, 3, 2), 300)

    drag_cells(game, pointer, (2, 2), (3, 2))
    game.wait("the merged fighter at (3, 2)",
              lambda s: (player_at(s, 3, 2) or {}).get("level") == 1
              and not player_at(s, 2, 2), 120)
    # The unlock card, then its type page.
    press(game, pointer, "Card Close")
    game.wait("tutorial step 3", step_reached(3), 300)
    game.frames(30)
    while game.element("Card Close"):
        press(game, pointer, "Card Close")
        game.frames(30)

    drag_cells(game, pointer, (3, 2), (2, 0))
    game.wait("tutorial step 4 with the fighter moved to (2, 0)",
              lambda s: s["tutor"] >= 4 and player_at(s, 2, 0), 120)

    press(game, pointer, "Battle")
    game.wait("the second battle to end", stage_is("fail", "win"), BATTLE_FRAMES, every=120)
    if game.last_state["stage"] != "win":
        raise Failure("the second battle should be won")
    press(game, pointer, "Win Close")
    game.wait("tutorial step 5 on level 1",
              lambda s: s["tutor"] == 5 and s["level"] >= 1 and s["stage"] == "run", 600)
    game.frames(2)
    game.finish()


def check_store(path):
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as store:
        kept = dict(store.execute("SELECT key, value FROM prefs WHERE key IN (?, ?)",
                                  (KEY + "_tutor", KEY + "_current_level")).fetchall())
    tutor = kept.get(KEY + "_tutor")
    level = kept.get(KEY + "_current_level")
    if tutor != 5 or level is None or level < 1:
        raise Failure("the store holds tutor %s and level %s, expected 5 and at least 1"
                      % (tutor, level))
    return tutor, level


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    game = Game(sys.argv[1], sys.argv[2])
    try:
        play(game)
        game.doing = "reading the store"
        tutor, level = check_store(game.store)
    except (Failure, json.JSONDecodeError) as failure:
        doing = game.doing
        shot_taken = game.shoot(game.failed_shot)
        game.stop()
        print("window tutorial failed while %s: %s" % (doing, failure), file=sys.stderr)
        if shot_taken:
            print("the window then: %s" % game.failed_shot, file=sys.stderr)
        print("last state: %s" % json.dumps(game.last_state), file=sys.stderr)
        with open(game.errors_path, "rb") as errors:
            tail = errors.read().decode(errors="replace").splitlines()[-15:]
        print("game's last lines:\n  " + "\n  ".join(tail), file=sys.stderr)
        sys.exit(1)
    game.stop()
    seconds = time.monotonic() - game.started
    print("tutorial played in a window: step %d, level %d, %d frames in %.0f s"
          % (tutor, level, game.last_state["frame"], seconds))


if __name__ == "__main__":
    main()
