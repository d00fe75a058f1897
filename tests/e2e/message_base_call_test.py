#!/usr/bin/python3
"""The message base, end to end: the real tarnwick on a new board, whose first sub is ready.
A new caller registers over telnet and, at the main menu, posts in it with the line editor;
after that call the sysop logs on over telnet, runs the global newscan from the main menu and
reads the post.

Usage: message_base_call_test.py [PATH_TO_TARNWICK]"""

import os
import subprocess
import sys
import tempfile
import time

import pexpect

from board_setup import find_binary, free_port, init_board

TIMEOUT = 30.0


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("received: %r" % caller.before)
    sys.exit(1)


def telnet(port, env):
    """A telnet caller at the name prompt."""
    deadline = time.monotonic() + TIMEOUT
    while True:  # until the board listens and is free again after the call before
        caller = pexpect.spawn("telnet", ["127.0.0.1", str(port)], env=env, timeout=TIMEOUT)
        if caller.expect(["Press ESC twice or RETURN", "busy", "Unable to connect",
                          pexpect.EOF]) == 0:
            break
        caller.terminate(force=True)
        if time.monotonic() > deadline:
            fail("the board never answered on port %d" % port)
        time.sleep(0.2)
    caller.send("\r")
    caller.expect("Can you see ANSI graphics\\? \\[y/N\\]: ")
    caller.send("n")
    caller.expect("Enter name/#: ")
    return caller


def to_main_menu(caller):
    """Through the post-logon pauses (and past the waiting mail) to the main menu."""
    while True:
        index = caller.expect(["<Main menu><\\?/Hlp>: ", "to continue", "Read your mail now\\?"])
        if index == 0:
            return
        caller.send("\r" if index == 1 else "n")


def register(caller):
    """NEW at the name prompt, the questions, and the validation letter in the line editor."""
    for pattern, keys in [
            ("", "NEW\r"),
            ("complete REAL name", "NEW PERSON\r"),
            ("are you calling from\\?", "SPRINGFIELD, IL\r"),
            ("###-###-####", "555-555-1212\r"),
            ("Year=1969\\)", "09/11/69\r"),
            ("Do you want ANSI graphics\\? \\[y/N\\]: ", "n"),
            ("everything is OK: ", "y"),
            ("Max = 10 characters", "SECRET\r"),
            ("Is that correct\\?", "y"),
            ("for verification", "SECRET\r"),
            ("to list more commands", "Hello, sysop.\r"),
            ("", "/S\r"),
            ("Your account number is:  2", "")]:
        caller.expect(pattern)
        if keys:
            caller.send(keys)


def log_off(caller):
    caller.send("O")
    caller.expect("\\[y/N\\]: ")
    caller.send("Y")
    caller.expect(pexpect.EOF)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-msgbase-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env)
        port = free_port()
        board_run = subprocess.Popen([binary, "run", board, "--headless", "--com1",
                                      "telnet:127.0.0.1:%d" % port], env=env)
        caller = None
        try:
            caller = telnet(port, env)
            register(caller)
            to_main_menu(caller)
            caller.send("M")
            caller.expect("{General Discussion  \\(#1\\)}")
            caller.expect("<Message base><\\?/Hlp>: ")
            caller.send("P")
            caller.expect("Enter the desired message name, Q/Quit")
            caller.send("Hello from a newcomer\r")
            caller.expect("Post this message\\? \\[Y/n\\]: ")
            caller.send("\r")
            caller.expect("to save")
            caller.send("A first post on a new board.\r")
            time.sleep(0.3)
            caller.send("/S\r")
            caller.expect("Saved!")
            caller.expect("<Message base><\\?/Hlp>: ")
            caller.send("Q")
            caller.expect("<Main menu><\\?/Hlp>: ")
            log_off(caller)

            caller = telnet(port, env)
            caller.send("SYSOP\r")
            caller.expect("Password: ")
            caller.send("SECRET\r")
            to_main_menu(caller)
            caller.send("G")
            caller.expect("01      General Discussion")
            caller.expect("\\(#\\): ")
            caller.send("\r")
            caller.expect("Message 001:   Hello from a newcomer")
            caller.expect("Written by:   NEW PERSON  \\(#2\\)")
            caller.expect("A first post on a new board.")
            caller.expect("<\\?/Help>: ")
            caller.send("Q\r")
            caller.expect("<Main menu><\\?/Hlp>: ")
            log_off(caller)
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            fail("the call stopped short: %s" % type(e).__name__, caller)
        finally:
            if caller is not None:
                caller.terminate(force=True)
            board_run.kill()
            board_run.wait()
        titles = os.path.join(board, "TWBBS", "MSGS", "TTL.1")
        with open(titles, "rb") as f:
            headers = f.read()
        if len(headers) != 128 or not headers.startswith(b"Hello from a newcomer"):
            fail("TTL.1 holds %r" % headers[:70])
    print("PASS")


if __name__ == "__main__":
    main()
