#!/usr/bin/python3
"""A call end to end: the real tarnwick on a new board (with its sysop account, so it starts at
the wait screen) answers a telnet caller through the virtual modem. Debian's telnet client
connects; the board rings and answers, the sysop's console shows " User connected at:" with the
speed, and the caller is asked "Can you see ANSI graphics?". The caller hangs up, the board
comes back to the wait screen, and the sysop's Q ends it cleanly.

Usage: answer_call_test.py [PATH_TO_TARNWICK]"""

import os
import sys
import tempfile
import time

import pexpect
import pyte

from board_setup import find_binary, free_port, init_board

ROWS, COLUMNS = 26, 80
TIMEOUT = 30.0


class Console:
    """The board's console in a pseudo-terminal, rendered by a terminal emulator."""

    def __init__(self, child):
        self.child = child
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.seen = ""  # every line shown so far, as the screen scrolls past

    def wait_for(self, text):
        deadline = time.monotonic() + TIMEOUT
        while True:
            shown = "\n".join(self.screen.display)
            if text in shown or text in self.seen:
                return
            if time.monotonic() > deadline:
                fail("the console never showed %r" % text, self.screen)
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=0.5))
                self.seen += "\n".join(self.screen.display)
                self.seen = self.seen[-20000:]
            except pexpect.TIMEOUT:
                continue
            except pexpect.EOF:
                fail("tarnwick ended before showing %r" % text, self.screen)


def fail(message, screen=None):
    print("FAIL: " + message)
    if screen is not None:
        print("\n".join(screen.display))
    sys.exit(1)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-call-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env)
        port = free_port()
        child = pexpect.spawn(binary, ["run", board, "--com1", "telnet:127.0.0.1:%d" % port],
                              env=env, dimensions=(ROWS, COLUMNS))
        console = Console(child)
        console.wait_for("Modem - COM1")

        caller = pexpect.spawn("telnet", ["127.0.0.1", str(port)], env=env, timeout=TIMEOUT)
        try:
            caller.expect("Press ESC twice or RETURN")
            caller.send("\r")
            # "Ring detected!" is on the console only until the logon clears the screen, which
            # can be before the console draws again, so the connect line is what is looked for.
            console.wait_for("User connected at: 19200 Baud")
            caller.expect("Can you see ANSI graphics\\? \\[y/N\\]: ")
            if b"User connected" in caller.before:
                fail("the caller was shown the local connect line")
            caller.send("n")
            caller.expect("Enter name/#: ")
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            fail("the caller's side: %s\nreceived: %r" % (type(e).__name__, caller.before),
                 console.screen)
        caller.terminate(force=True)

        # The call ends with the caller gone, and the board waits again.
        console.seen = ""
        console.wait_for("Modem - COM1")
        child.send("q")
        child.expect(pexpect.EOF, timeout=TIMEOUT)
        child.close()
        if child.exitstatus != 0:
            fail("tarnwick ended with status %s (signal %s)" %
                 (child.exitstatus, child.signalstatus), console.screen)
    print("PASS")


if __name__ == "__main__":
    main()
