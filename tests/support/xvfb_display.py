"""Starts a virtual X display for the tests that play the game in a real window."""

import os
import subprocess
import time


def _lock_is_stale(display):
    """Whether display's lock names a server that is no longer running (one that was killed
    leaves its lock and socket behind, and those would use up the display numbers)."""
    try:
        with open(f"/tmp/.X{display}-lock") as lock:
            pid = int(lock.read().strip())
    except (OSError, ValueError):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        return False
    return False


def _display_is_free(display):
    lock, socket = f"/tmp/.X{display}-lock", f"/tmp/.X11-unix/X{display}"
    if os.path.exists(lock) and _lock_is_stale(display):
        for path in (lock, socket):
            try:
                os.remove(path)
            except OSError:
                pass
    return not os.path.exists(socket) and not os.path.exists(lock)


def start_xvfb(displays, screen):
    """An Xvfb server on the first free display number of `displays`, and its DISPLAY name;
    None when none could be started."""
    for display in displays:
        if not _display_is_free(display):
            continue
        server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", screen, "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return server, f":{display}"
            if server.poll() is not None:
                break
            time.sleep(0.05)
        stop_xvfb(server)
    return None


def stop_xvfb(server):
    """Ends the server so that it removes its own lock and socket."""
    server.terminate()
    try:
        server.wait(timeout=5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
