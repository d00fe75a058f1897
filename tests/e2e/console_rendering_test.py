#!/usr/bin/python3
"""The console's rendering, end to end: the real tarnwick in an 80x26 pseudo-terminal, its output
fed to a terminal emulator. Box-drawing bytes of the PC screen must arrive as their Unicode
glyphs, and a key must end the program cleanly.

Usage: console_rendering_test.py [PATH_TO_TARNWICK]
(without an argument the binary is looked for below $TW_BINARY_DIR)."""

import os
import sys
import tempfile
import time

import pexpect
import pyte

ROWS, COLUMNS = 26, 80
TIMEOUT = 30.0


def find_binary():
    if len(sys.argv) > 1:
        return sys.argv[1]
    root = os.environ.get("TW_BINARY_DIR", "build/dev")
    for candidate in ("src/tarnwick", "bin/tarnwick", "tarnwick"):
        path = os.path.join(root, candidate)
        if os.access(path, os.X_OK):
            return path
    sys.exit("cannot find the tarnwick binary below " + root)


def fail(message, screen=None):
    print("FAIL: " + message)
    if screen is not None:
        print("\n".join(screen.display))
    sys.exit(1)


def main():
    binary = os.path.abspath(find_binary())
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-console-") as tmp:
        board = os.path.join(tmp, "board")
        output, status = pexpect.run(binary + " init " + board, withexitstatus=True, env=env)
        if status != 0:
            fail("tarnwick init failed: " + output.decode(errors="replace"))

        screen = pyte.Screen(COLUMNS, ROWS)
        stream = pyte.ByteStream(screen)
        child = pexpect.spawn(binary, ["run", board], env=env, dimensions=(ROWS, COLUMNS))

        # Draw until the box's top edge is on the emulated screen.
        wanted = ("\u250c", "\u2500", "\u2510")
        deadline = time.monotonic() + TIMEOUT
        while not all(any(glyph in line for line in screen.display) for glyph in wanted):
            if time.monotonic() > deadline:
                child.terminate(force=True)
                fail("no box drawn in the terminal", screen)
            try:
                stream.feed(child.read_nonblocking(65536, timeout=1))
            except pexpect.TIMEOUT:
                continue
            except pexpect.EOF:
                fail("tarnwick ended before drawing its box", screen)

        child.send("x")
        child.expect(pexpect.EOF, timeout=TIMEOUT)
        child.close()
        if child.exitstatus != 0:
            fail("tarnwick ended with status %s (signal %s)" %
                 (child.exitstatus, child.signalstatus), screen)
    print("PASS")


if __name__ == "__main__":
    main()
