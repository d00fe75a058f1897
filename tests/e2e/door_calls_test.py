#!/usr/bin/python3
"""Doors end to end: the real tarnwick on a new board, whose two sample doors are Number Hunt
(the shipped Linux door) and the DOS echo test (a DOS program in a real, headless DOSBox). A
telnet caller runs each and comes back to the main menu; then hangs up inside a door, and the
call ends with its log entries; at last the sysop's Q at the wait screen stops the board, and no
GO.BAT is left behind.

Usage: door_calls_test.py [PATH_TO_TARNWICK]"""

import os
import re
import sys
import tempfile
import threading
import time

import pexpect
import pyte

from board_setup import (account_record, find_binary, free_port, init_board, quit_at_wait_screen,
                         read, run_at_console, sysop_record)
from caller_line import MAIN_MENU, logged_on

ROWS, COLUMNS = 26, 80
TIMEOUT = 30.0


class Console:
    """The board's console in a pseudo-terminal, read all the time on a thread of its own (a
    board whose console nobody reads would stop when the terminal's buffer fills), rendered by a
    terminal emulator."""

    def __init__(self, child):
        self.child = child
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.seen = ""
        self.lock = threading.Lock()
        self.ended = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=0.5)
            except pexpect.TIMEOUT:
                continue
            except pexpect.EOF:
                self.ended = True
                return
            with self.lock:
                self.stream.feed(data)
                self.seen = (self.seen + "\n".join(self.screen.display))[-20000:]

    def wait_for(self, text):
        deadline = time.monotonic() + TIMEOUT
        while True:
            with self.lock:
                if text in self.seen:
                    return
            if time.monotonic() > deadline or self.ended:
                fail("the console never showed %r" % text, self)
            time.sleep(0.1)

    def forget(self):
        with self.lock:
            self.seen = ""


def fail(message, console=None):
    print("FAIL: " + message)
    if console is not None:
        print("\n".join(console.screen.display))
    sys.exit(1)


def run_door(caller, number):
    caller.send("R")
    caller.expect("Enter door number \\[1-3\\], \\(\\?\\), \\(Q\\)uit: ")
    caller.send("%d\r" % number)


def play_number_hunt(caller):
    """Finds the number by halving the range: seven tries are always enough."""
    caller.expect("Hello, John Caller! You have \\d+ minutes left today.")
    low, high = 1, 100
    while True:
        caller.expect("Guess #\\d: ")
        guess = (low + high) // 2
        caller.send("%d\r" % guess)
        answer = caller.expect(["Higher!", "Lower!", "You found it"])
        if answer == 0:
            low = guess + 1
        elif answer == 1:
            high = guess - 1
        else:
            break
    caller.expect("Play again\\? \\(Y/N\\): ")
    caller.send("N")
    caller.expect("Thanks for playing, John Caller")


def back_at_the_menu(caller):
    caller.expect("Now Back To Tarnwick BBS")
    caller.expect(MAIN_MENU)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-doors-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = init_board(binary, board, env,
                           [sysop_record(), account_record(b"JOHN CALLER", b"PW", 30)])
        port = free_port()
        child = run_at_console(binary, board, env, port, ROWS, COLUMNS)
        console = Console(child)
        console.wait_for("Modem - COM1")

        caller = logged_on(port, env, "2", "PW", TIMEOUT)  # account 2, by number
        try:
            run_door(caller, 1)
            caller.expect("\\*\\*\\* Number Hunt \\*\\*\\*")
            console.wait_for("*** Number Hunt ***")  # the sysop sees what the door shows
            play_number_hunt(caller)
            back_at_the_menu(caller)

            run_door(caller, 2)
            caller.expect("Hello from DOS! This door runs in DOSBox on COM1.")
            caller.expect("Press a key: ")
            caller.send("x")
            caller.expect("You pressed: x")
            back_at_the_menu(caller)

            # Inside the door again, the caller hangs up.
            run_door(caller, 1)
            caller.expect("Guess #1: ")
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            fail("the caller's side: %s\nreceived: %r" % (type(e).__name__, caller.before),
                 console)
        console.forget()
        caller.terminate(force=True)
        console.wait_for("Modem - COM1")

        log = read(os.path.join(twbbs, "DATA", "CALLLOG.@SC")).decode("cp437")
        for entry in ("Ran Door --> Number Hunt", "Ran Door --> DOS Echo Test", "Drop carrier!"):
            if entry not in log:
                fail("the caller log lacks %r:\n%s" % (entry, log))
        if len(re.findall("Ran Door --> ", log)) != 3:
            fail("three doors were run in the call:\n" + log)

        quit_at_wait_screen(child, TIMEOUT)
        if child.exitstatus != 0:
            fail("tarnwick ended with status %s (signal %s)" %
                 (child.exitstatus, child.signalstatus), console)
        for left in ("GO.BAT", "DOOR.SYS", os.path.join("BATCH", "UNLOAD.@SC")):
            if os.path.exists(os.path.join(twbbs, left)):
                fail(left + " was left behind")
    print("PASS")


if __name__ == "__main__":
    main()
