#!/usr/bin/python3
"""A new board's own texts, end to end: the real tarnwick from `tarnwick init` and an ANSI caller
over telnet. The BBS list a new board ships is there, with its header and no boards; L in the
file section titles the directory with its name, the line pattern and the count with its
leading blank; the welcome file's description fits its column whole; at the page prompt a
negative number is out of range; at the download prompt "-1" names no file, even where a file's
name holds it.

Usage: new_board_texts_test.py [PATH_TO_TARNWICK]"""

import os
import re
import struct
import subprocess
import sys
import tempfile

from board_setup import (account_record, file_record, find_binary, free_port, init_board, read,
                         start_headless, sysop_record, write)
from caller_line import TelnetCaller, answered

MAIN_MENU = rb"Main Menu\xCD\xCD\xC4\xC4\xC4 \[\?\]"
FILE_PROMPT = rb"\xCD\xCDTransfers\xCD\xCD\xC4\xC4 \[\?\]"
SGR = rb"(?:\x1b\[[0-9;]*m)*"


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("last received: %r" % caller.text[-800:])
    sys.exit(1)


def set_up(binary, board, env):
    """A new board with an ANSI caller, and a second file in "General files" whose name holds
    "-1". Returns the board's TWBBS directory and the welcome file's description."""
    caller = account_record(b"JANE CALLER", b"WORDS", 20, ansi=1, last_call=b"Never")
    twbbs = init_board(binary, board, env, [sysop_record(), caller])
    files = os.path.join(twbbs, "FILES")
    welcome = read(os.path.join(files, "DIR.2"))[12:60].rstrip(b" ")
    # Each line of its detailed description fits the 47 characters a listing shows of one.
    detail = read(os.path.join(files, "DIR.2"))[60:272].rstrip(b" ")
    for line in detail.split(b"\r"):
        if len(line) > 47:
            fail("a line of the welcome file's detailed description is %d characters: %r"
                 % (len(line), line))
    write(os.path.join(files, "A-1.ZIP"), b"PK\x05\x06" + bytes(18))
    with open(os.path.join(files, "DIR.2"), "ab") as f:
        f.write(file_record("a-1.zip", "A file whose name holds -1", 2))
    dirdata = bytearray(read(os.path.join(twbbs, "DATA", "DIRDATA.@SC")))
    struct.pack_into("<h", dirdata, 128 + 108, 2)  # file count
    struct.pack_into("<i", dirdata, 128 + 124, 2)  # newest serial
    write(os.path.join(twbbs, "DATA", "DIRDATA.@SC"), dirdata)
    return twbbs, welcome


def log_on(port):
    caller = answered(port, TelnetCaller)
    caller.send("\r")
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "y")
    caller.answer("Enter name/#: ", "JANE CALLER\r")
    caller.answer("Password: ", "WORDS\r")
    while True:
        m = caller.expect(rb"(to continue|" + MAIN_MENU + rb")")
        if m.group(1) != b"to continue":
            return caller
        caller.send("\r")


def after(caller, pattern, wanted, what):
    """The first of `pattern` or `wanted` that arrives must be `wanted`."""
    m = caller.expect(rb"(" + wanted + rb")|(" + pattern + rb")")
    if m.group(1) is None:
        fail(what, caller)


def run_call(port, welcome):
    caller = log_on(port)

    # The BBS list of a new board: its header, no boards, no missing file.
    caller.send("B")
    caller.answer(r"\(L\)ist BBS list, \(A\)dd, \(F\)ind, \(Q\)uit:", "L")
    after(caller, rb"not found!", rb"Other BBS Systems List",
          "L in the BBS list of a new board found no list")
    caller.expect(rb"     Board Name {31}Phone number   Min/Max    System\r\n-{78}\r\n")
    caller.answer(r"\(Q\)uit:", "Q")
    caller.expect(MAIN_MENU)

    caller.send("T")
    caller.answer(FILE_PROMPT, "L")
    m = caller.expect(rb"\xB3" + SGR + rb" (.*?) " + SGR + rb"\xB3")
    title = m.group(1)
    if title != b"General files  \xC4\xC4\xCD\xCD\xC4\xC4  2 files":
        fail("the L title box reads %r" % title, caller)
    caller.answer(r"match letters", "\r")
    # The welcome file's row holds its whole description.
    if len(welcome) > 47:
        fail("the welcome file's description is %d characters: %r" % (len(welcome), welcome))
    caller.expect(re.escape(b" " + welcome) + SGR + rb"\r\n")
    caller.answer(rb"=More, " + SGR + rb"end" + SGR + rb": ", "-3\r")
    after(caller, rb"=More", rb"Out of range\.\. Files range from \[" + SGR + rb"1-2",
          "-3 at the page prompt was not out of range")
    caller.answer(rb"=More, " + SGR + rb"end" + SGR + rb": ", "Q\r")
    caller.expect(FILE_PROMPT)

    # "-1" names no file: not a-1.zip, whose name holds it.
    caller.send("D")
    caller.answer(r"of the file\(s\)\.", "-1\r")
    after(caller, rb"File Name/#:", rb"That file was not found on this directory\.\.",
          "-1 at the download prompt found a file")
    caller.answer(rb"Search entire system\?\? " + SGR + rb"\[y/N\]", "N")
    caller.expect(FILE_PROMPT)
    caller.close()


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-texts-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs, welcome = set_up(binary, board, env)
        port = free_port()
        tarnwick = start_headless(binary, board, env, port, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            run_call(port, welcome)
        except AssertionError as e:
            fail(str(e))
        finally:
            tarnwick.terminate()
            tarnwick.wait(timeout=30)
    print("PASS")


if __name__ == "__main__":
    main()
