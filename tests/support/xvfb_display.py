"""Starts a virtual X display for the tests that play the game in a real window."""

import os
import subprocess
import time


def start_xvfb(displays, screen):
    """An Xvfb server on the first free display number of `displays`, and its DISPLAY name;
    None when none could be started."""
    for display in displays:
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", screen, "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return server, f":{display}"
            if server.poll() is not None:
                break
            time.sleep(0.05)
        server.kill()
    return None
