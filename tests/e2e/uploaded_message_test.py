#!/usr/bin/python3
"""An uploaded message, end to end: the real tarnwick on a new board. The sysop calls over
telnet, posts in the first sub by uploading a file of the board's drive (the sysop's copy
instead of a transfer), and reads it back. The file holds colour and cursor moves, which reach
the reader, and sequences that would act on the reader's terminal (a window title, a clipboard
write, reports the terminal would answer into the session, a key redefinition), some of them
cut between two lines, which never reach it.

Usage: uploaded_message_test.py [PATH_TO_TARNWICK]"""

import os
import re
import sys
import tempfile

from board_setup import find_binary, free_port, init_board, start_headless, write
from caller_line import answered, to_main_menu

TIMEOUT = 30.0

UPLOAD = b"\r\n".join([
    b"Plain \x1b[1;33mcolour\x1b[0m and \x1b[2Cmoves.",
    b"Title \x1b]0;owned\x07 clip \x1b]52;c;cm0gLXJmIH4K\x1b\\ end.",
    b"Reports \x1b[6n \x1b[c \x1b[21t \x1b[?1000h end.",
    # A cursor report asked for across a line end: a terminal reads on past the CR LF.
    b"Cut \x1b[6",
    b"n report.",
    # A key redefinition that the cut at 301 characters splits after its start.
    b"k" * 250 + b"\x1b[0;68" + b";" * 60 + b"13p",
    b"Last line.",
]) + b"\r\n"

KEPT = re.compile(rb"\x1b\[[0-9:;]*[ABCDHfJKmsu]")


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("received: %r" % caller.text[-2000:])
    sys.exit(1)


def post_upload(caller):
    caller.send("M")
    caller.answer("<Message base><\\?/Hlp>: ", "P")
    caller.answer("message name, Q/Quit", "Uploaded\r")
    caller.answer("Post this message\\? \\[Y/n\\]: ", "\r")
    caller.answer("Anonymous message\\? \\[y/N\\]: ", "\r")
    caller.answer("to list more commands", "/U\r")
    caller.answer("Upload a file here\\? \\[y/N\\]: ", "Y")
    caller.answer("directly to this sub\\? \\[y/N\\]: ", "Y")
    caller.answer("Don't copy\\) -> ", "C:\\UPLOAD.TXT\r")
    caller.expect("Saved!")


def read_back(caller):
    """The bytes the reader sent for the message's text."""
    caller.answer("<Message base><\\?/Hlp>: ", "R")
    caller.answer("Enter starting number, \\{1-1\\} \\{CR=1\\}: ", "1\r")
    caller.expect("Post date:")
    start = caller.seen
    caller.expect("<\\?/Help>: ")
    return caller.text[start:caller.seen]


def check(text, caller):
    for wanted in (b"\x1b[1;33mcolour\x1b[0m and \x1b[2Cmoves.", b"Reports", b"report.",
                   b"AN ANSI BOMB WAS DEFUSED HERE!", b"Last line."):
        if wanted not in text:
            fail("the reader never got %r" % wanted, caller)
    for harmful in (b"\x1b]", b"\x1b[6", b"\x1b[c", b"\x1b[21t", b"\x1b[?", b"\x1b[0;68"):
        if harmful in text:
            fail("the reader got %r" % harmful, caller)
    rest = KEPT.sub(b"", text)
    if b"\x1b" in rest or b"\x07" in rest:
        fail("an escape or a bell other than colour and cursor moves reached the reader: %r"
             % rest, caller)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-upload-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env)
        write(os.path.join(board, "UPLOAD.TXT"), UPLOAD)
        port = free_port()
        board_run = start_headless(binary, board, env, port)
        caller = None
        try:
            caller = answered(port, timeout=TIMEOUT)
            to_main_menu(caller, "SYSOP", "SECRET")
            post_upload(caller)
            check(read_back(caller), caller)
            caller.send("Q\r")
            caller.answer("<Message base><\\?/Hlp>: ", "Q")
            caller.expect("<Main menu><\\?/Hlp>: ")
        except AssertionError as e:
            fail(str(e))
        finally:
            if caller is not None:
                caller.close()
            board_run.kill()
            board_run.wait()
    print("PASS")


if __name__ == "__main__":
    main()
