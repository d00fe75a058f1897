#!/usr/bin/python3
"""Logging on, end to end: the real tarnwick on a fresh board. At the first start the sysop
registers account 1 at the console; then the sysop calls in with Debian's telnet client through
the virtual modem: the board rings and answers, the console shows " User connected at:" with the
speed (which the caller never sees), the caller is asked "Can you see ANSI graphics?", logs on
and off; the caller log gets the remote sysop record, the counters and the user file are
updated, the board is back at the wait screen, and the sysop's Q ends it cleanly.

What callers who hang up at a prompt or after a wrong password leave behind is shown on the
same telnet line in-process (tests/lifecycle/telnet_call_test.cpp), on the virtual clock: here
every call costs the real seconds of the hang-up and of the modem's start-up.

Usage: logon_call_test.py [PATH_TO_TARNWICK]"""

import os
import struct
import sys
import tempfile
import time

import pexpect
import pyte

from board_setup import (find_binary, free_port, init_new_board, quit_at_wait_screen, read,
                         run_at_console)
from caller_line import dial

ROWS, COLUMNS = 26, 80
TIMEOUT = 30.0


class Console:
    """The board's console in a pseudo-terminal, rendered by a terminal emulator. Its output is
    read in small pieces and the screen looked at after each, so that a line the board shows
    only for a moment (the wait screen's first row) is still seen."""

    def __init__(self, child):
        self.child = child
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)

    def wait_for(self, text, fresh=False):
        """Until text is on the screen; fresh: it must be drawn anew after this call."""
        if not fresh and text in "\n".join(self.screen.display):
            return
        deadline = time.monotonic() + TIMEOUT
        while True:
            if time.monotonic() > deadline:
                fail("the console never showed %r" % text, self.screen)
            try:
                self.stream.feed(self.child.read_nonblocking(512, timeout=0.5))
            except pexpect.TIMEOUT:
                continue
            except pexpect.EOF:
                fail("tarnwick ended before showing %r" % text, self.screen)
            if text in "\n".join(self.screen.display):
                return

    def answer(self, prompt, keys):
        self.wait_for(prompt)
        self.child.send(keys)


def fail(message, screen=None):
    print("FAIL: " + message)
    if screen is not None:
        print("\n".join(screen.display))
    sys.exit(1)


def caller_number(twbbs):
    return int(read(os.path.join(twbbs, "BBSDATA.@SC")).split(b"\r\n")[0].split(b",")[0])


def calls_of_account_1(twbbs):
    return struct.unpack_from("<h", read(os.path.join(twbbs, "DATA", "USERS.@SC")), 1444)[0]


def call_log(twbbs):
    path = os.path.join(twbbs, "DATA", "CALLLOG.@SC")
    return read(path) if os.path.exists(path) else b""


def register_the_sysop(console):
    console.answer("Proceed?", "\r")
    console.answer("Enter name/#: ", "NEW\r")
    console.answer("complete REAL name", "THE SYSOP\r")
    console.answer("are you calling from?", "SPRINGFIELD, IL\r")
    console.answer("###-###-####", "555-555-1212\r")
    console.answer("Year=1969)", "09/11/69\r")
    console.answer("Do you want ANSI graphics?", "n")
    console.answer("everything is OK:", "y")
    console.answer("Max = 10 characters.", "SECRET\r")
    console.answer("Is that correct?", "y")
    console.answer("for verification.", "SECRET\r")
    console.wait_for("Your account number is:  1")
    console.answer("to continue", "\r")
    console.answer("to continue", "\r")
    # Logged on: the post-logon pause, then the menu; O and Y end the local call.
    console.answer("to continue", "\r")
    console.answer("<Main menu><?/Hlp>: ", "o")
    console.answer("Leave Tarnwick BBS?", "y")
    console.wait_for("Modem - COM1", fresh=True)


def telnet(port, env, console):
    caller = dial(port, env, timeout=TIMEOUT)
    caller.send("\r")
    caller.expect("Can you see ANSI graphics\\? \\[y/N\\]: ")
    console.wait_for("User connected at: 19200 Baud")
    if b"User connected" in caller.before:
        fail("the caller was shown the local connect line")
    caller.send("n")
    caller.expect("Enter name/#: ")
    return caller


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-logon-") as tmp:
        board = os.path.join(tmp, "board")
        init_new_board(binary, board, env)
        twbbs = os.path.join(board, "TWBBS")
        port = free_port()
        child = run_at_console(binary, board, env, port, ROWS, COLUMNS)
        console = Console(child)
        register_the_sysop(console)
        if calls_of_account_1(twbbs) != 1:
            fail("the sysop's first call was not counted")

        # The sysop calls in.
        callers_before = caller_number(twbbs)
        log_before = call_log(twbbs)
        try:
            caller = telnet(port, env, console)
            caller.send("1\r")
            caller.expect("\\(The Sysop\\)")
            caller.expect("Password: ")
            caller.send("SECRET\r")
            caller.expect("Valid password entered!")
            caller.expect("Tarnwick BBS welcomes The Sysop")
            caller.expect("to continue")
            caller.send("\r")
            caller.expect("<Main menu><\\?/Hlp>: ")
            caller.send("O")
            caller.expect("Leave Tarnwick BBS\\? \\[y/N\\]: ")
            caller.send("Y")
            caller.expect(pexpect.EOF)
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            fail("the sysop's call: %s\nreceived: %r" % (type(e).__name__, caller.before),
                 console.screen)
        console.wait_for("Modem - COM1", fresh=True)
        record = call_log(twbbs)[len(log_before):]
        if b"<*> REMOTE SYSOP  LOG-IN! <*>" not in record:
            fail("no remote sysop record in CALLLOG.@SC: %r" % record)
        if caller_number(twbbs) != callers_before + 1:
            fail("BBSDATA.@SC did not count the call")
        if calls_of_account_1(twbbs) != 2:
            fail("USERS.@SC did not count the sysop's call")

        if quit_at_wait_screen(child, TIMEOUT).exitstatus != 0:
            fail("tarnwick ended with status %s" % child.exitstatus, console.screen)
    print("PASS")


if __name__ == "__main__":
    main()
