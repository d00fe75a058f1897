#!/usr/bin/python3
"""How long a door takes, measured on the real board from a telnet caller's side: from the key
that chooses the door to the door's first byte on the caller's screen, and from the door's last
words (it exits right after them) back to the main menu's prompt, which is the whole way back:
GO.BAT's last lines, a new start of the board on the reload road, the port opened again, the
caller's record and activity read back. Both for Number Hunt (a Linux door) and for the DOS echo
test (DOSBox). `tarnwick run --headless` on a new board with a caller at level 30.

Usage: door_timing.py [PATH_TO_TARNWICK] [--rounds N]   (default: build/rel-bench/bin/tarnwick,
10 rounds of each door)"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from board_setup import (account_record, free_port, init_board, start_headless,  # noqa: E402
                         sysop_record)
from caller_line import MAIN_MENU, logged_on  # noqa: E402


def timed(caller, pattern):
    """Seconds until pattern arrives."""
    start = time.monotonic()
    caller.expect(pattern)
    return time.monotonic() - start


def round_trip(caller, number, first_words, play):
    caller.send("R")
    caller.expect("Enter door number \\[1-2\\], \\(\\?\\), \\(Q\\)uit: ")
    caller.send("%d" % number)
    caller.expect("%d" % number)  # the echo, so the clock starts at the key that runs the door
    start = time.monotonic()
    caller.send("\r")
    caller.expect(first_words)
    to_door = time.monotonic() - start
    play()
    caller.expect("Back to the board...")
    back = timed(caller, MAIN_MENU)
    return to_door, back


def show(name, samples):
    for what, values in (("key to the door's first byte", [s[0] for s in samples]),
                         ("door's exit to the main menu", [s[1] for s in samples])):
        print("%-14s %-30s median %6.0f ms   min %6.0f   max %6.0f" %
              (name, what, 1000 * statistics.median(values), 1000 * min(values),
               1000 * max(values)))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    binary = os.path.abspath(args[0] if args else "build/rel-bench/bin/tarnwick")
    rounds = int(sys.argv[sys.argv.index("--rounds") + 1]) if "--rounds" in sys.argv else 10
    env = dict(os.environ, TERM="vt100", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-door-bench-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env, [sysop_record(), account_record(b"JOHN CALLER", b"PW", 30)])
        port = free_port()
        run = start_headless(binary, board, env, port, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        try:
            caller = logged_on(port, env, "2", "PW")

            def quit_hunt():
                caller.expect("Guess #1: ")
                caller.send("Q\r")

            def press_a_key():
                caller.expect("Press a key: ")
                caller.send("x")

            linux = [round_trip(caller, 1, "\\*\\*\\* Number Hunt", quit_hunt)
                     for _ in range(rounds)]
            dos = [round_trip(caller, 2, "Hello from DOS!", press_a_key) for _ in range(rounds)]
            caller.terminate(force=True)
        finally:
            run.kill()
            run.wait()
    show("Linux door", linux)
    show("DOSBox door", dos)


if __name__ == "__main__":
    main()
