#!/usr/bin/python3
"""The message base, end to end: the real tarnwick on a new board, whose first sub is ready.
A new caller registers over telnet and, at the main menu, posts in it with the line editor;
after that call the sysop logs on over telnet, runs the global newscan from the main menu and
reads the post.

Usage: message_base_call_test.py [PATH_TO_TARNWICK]"""

import os
import sys
import tempfile
import time

import pexpect

from board_setup import find_binary, free_port, init_board, start_headless
from caller_line import NEW_CALLER, dial, to_name_prompt

TIMEOUT = 30.0


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("received: %r" % caller.before)
    sys.exit(1)


def telnet(port, env):
    """A telnet caller at the name prompt, once the board listens and is free again after the
    call before."""
    return to_name_prompt(dial(port, env, busy_ok=True, timeout=TIMEOUT))


def to_main_menu(caller):
    """Through the post-logon pauses (and past the waiting mail) to the main menu."""
    while True:
        index = caller.expect(["<Main menu><\\?/Hlp>: ", "to continue", "Read your mail now\\?"])
        if index == 0:
            return
        caller.send("\r" if index == 1 else "n")


def register(caller):
    """NEW at the name prompt, the questions, and the validation letter in the line editor."""
    for pattern, keys in NEW_CALLER + [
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
        board_run = start_headless(binary, board, env, port)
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
            # A new board has file directories too: the newscan goes on to them unless Q.
            caller.expect("Now moving to file transfer sections!")
            caller.expect("Press \\[RETURN\\] to continue, Q\\)uit: ")
            caller.send("Q")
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
