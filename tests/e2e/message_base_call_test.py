#!/usr/bin/python3
"""The message base, end to end: the real tarnwick on a new board, whose first sub is ready.
One caller logs on over telnet and posts in it with the line editor; after that call another
caller logs on, runs the global newscan from the main menu and reads the post. The second
account is laid down in the user file (registering one needs the mail system).

Usage: message_base_call_test.py [PATH_TO_TARNWICK]"""

import os
import struct
import subprocess
import sys
import tempfile
import time

import pexpect

from board_setup import find_binary, free_port, init_board, sysop_record

TIMEOUT = 30.0


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("received: %r" % caller.before)
    sys.exit(1)


def account(name, level):
    record = bytearray(sysop_record())
    record[0:30] = name.ljust(30)
    record[42:52] = b"PW".ljust(10)
    struct.pack_into("<h", record, 1482, level)
    return bytes(record)


def lay_down_callers(twbbs):
    """JOHN SMITH (2) and MARY JONES (3) beside the sysop, with the index and the count."""
    data = os.path.join(twbbs, "DATA")
    with open(os.path.join(data, "USERS.@SC"), "wb") as f:
        f.write(sysop_record() + account(b"JOHN SMITH", 20) + account(b"MARY JONES", 20))
    index = [(b"JOHN SMITH", 2), (b"MARY JONES", 3), (b"SYSOP", 1)]
    with open(os.path.join(data, "ALPHAUSR.@SC"), "wb") as f:
        f.write(b" ".join(name.ljust(30) + struct.pack("<h", n) for name, n in index))
    path = os.path.join(twbbs, "BBSDATA.@SC")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    items = lines[0].split(b",")
    items[1] = b"3"
    lines[0] = b",".join(items)
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def call(port, env, name):
    """A telnet caller logged on as `name`, at the main menu."""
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
    caller.send(name + "\r")
    caller.expect("Password: ")
    caller.send("PW\r")
    while caller.expect(["<Main menu><\\?/Hlp>: ", "to continue"]) == 1:
        caller.send("\r")
    return caller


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
        lay_down_callers(os.path.join(board, "TWBBS"))
        port = free_port()
        board_run = subprocess.Popen([binary, "run", board, "--headless", "--com1",
                                      "telnet:127.0.0.1:%d" % port], env=env)
        caller = None
        try:
            caller = call(port, env, "JOHN SMITH")
            caller.send("M")
            caller.expect("{General Discussion  \\(#1\\)}")
            caller.expect("<Message base><\\?/Hlp>: ")
            caller.send("P")
            caller.expect("Enter the desired message name, Q/Quit")
            caller.send("Hello from John\r")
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

            caller = call(port, env, "MARY JONES")
            caller.send("G")
            caller.expect("01      General Discussion")
            caller.expect("\\(#\\): ")
            caller.send("\r")
            caller.expect("Message 001:   Hello from John")
            caller.expect("Written by:   JOHN SMITH  \\(#2\\)")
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
        if len(headers) != 128 or not headers.startswith(b"Hello from John"):
            fail("TTL.1 holds %r" % headers[:70])
    print("PASS")


if __name__ == "__main__":
    main()
