#!/usr/bin/python3
"""The console's rendering, end to end: the real tarnwick in an 80x26 pseudo-terminal, its output
fed to a terminal emulator. Box-drawing bytes of the PC screen (the boxed message the wait
screen's V key shows for an empty caller log) must arrive as their Unicode glyphs, and the
sysop's Q must end the program cleanly.

Usage: console_rendering_test.py [PATH_TO_TARNWICK]
(without an argument the binary is looked for below $TW_BINARY_DIR)."""

import os
import sys
import tempfile
import time

import pexpect
import pyte

from board_setup import find_binary, free_port, init_board, quit_at_wait_screen, run_at_console

ROWS, COLUMNS = 26, 80
TIMEOUT = 30.0


def fail(message, screen=None):
    print("FAIL: " + message)
    if screen is not None:
        print("\n".join(screen.display))
    sys.exit(1)


def draw_until(child, stream, screen, wanted, what):
    deadline = time.monotonic() + TIMEOUT
    while not all(any(text in line for line in screen.display) for text in wanted):
        if time.monotonic() > deadline:
            child.terminate(force=True)
            fail(what, screen)
        try:
            stream.feed(child.read_nonblocking(65536, timeout=1))
        except pexpect.TIMEOUT:
            continue
        except pexpect.EOF:
            fail("tarnwick ended before: " + what, screen)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-console-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env)

        screen = pyte.Screen(COLUMNS, ROWS)
        stream = pyte.ByteStream(screen)
        port = free_port()
        child = run_at_console(binary, board, env, port, ROWS, COLUMNS)
        draw_until(child, stream, screen, ["Modem - COM1"], "no wait screen")
        child.send("v")
        # The box's top edge, drawn with code page 437 line characters.
        draw_until(child, stream, screen, ["\u250c", "\u2500", "\u2510",
                                           "The caller log is empty right now..!"],
                   "no box drawn in the terminal")
        child.send("\r")
        draw_until(child, stream, screen, ["Modem - COM1"], "no way back to the wait screen")
        quit_at_wait_screen(child, TIMEOUT)
        if child.exitstatus != 0:
            fail("tarnwick ended with status %s (signal %s)" %
                 (child.exitstatus, child.signalstatus), screen)
    print("PASS")


if __name__ == "__main__":
    main()
