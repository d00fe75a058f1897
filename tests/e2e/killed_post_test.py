#!/usr/bin/python3
"""A post into a full sub killed as it writes the sub's record, end to end: the real tarnwick on
a new board with a second sub that keeps two messages. The sysop posts two there and reads them,
so that the next logon's read mark is the second; on the next call the sysop posts a third while
strace, attached to the board, kills it (SIGKILL) at its first write to SUBDATA.@SC. The board is
started again and the sysop runs the global newscan, which judges every sub but the one the
message base opens first by its record alone: a message the sub lists above the read mark must
be found by it.

Usage: killed_post_test.py [PATH_TO_TARNWICK]"""

import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time

from board_setup import find_binary, free_port, init_board, read, start_headless, write
from caller_line import answered, to_main_menu

TIMEOUT = 30.0
MENU = "<Message base><\\?/Hlp>: "


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("received: %r" % caller.text[-400:])
    sys.exit(1)


def call(port):
    """The sysop at the main menu."""
    return to_main_menu(answered(port, timeout=60.0), "SYSOP", "SECRET")


def write_post(caller, title):
    """At the message base's menu: a post typed in the line editor, up to its save command."""
    caller.send("P")
    caller.answer("message name, Q/Quit", title + "\r")
    caller.answer("Post this message\\? \\[Y/n\\]: ", "\r")
    caller.answer("Anonymous message\\? \\[y/N\\]: ", "\r")
    caller.answer("to list more commands", "The text of %s.\r" % title)
    caller.expect("The text of %s\\.\r\n" % title)  # the line as the editor took it


def post(caller, title):
    write_post(caller, title)
    caller.send("/S\r")
    caller.expect("Saved!")
    caller.expect(MENU)


def log_off(caller):
    """O and yes at the main menu, then the board's hang-up."""
    caller.send("O")
    caller.answer("\\[y/N\\]: ", "Y")
    try:
        caller.expect("(?!)")  # matches nothing: read until the line drops
    except AssertionError as e:
        if "hung up" not in str(e):
            raise
    caller.close()


def kill_at_record_write(pid, subdata):
    """strace on the board: SIGKILL in place of its next write to SUBDATA.@SC. Returns once strace
    says it has attached (it traces only calls on that file, so it says little else)."""
    tracer = subprocess.Popen(
        ["strace", "-f", "-p", str(pid), "-P", subdata, "-e",
         "trace=write,pwrite64,writev,pwritev,pwritev2", "-e",
         "inject=write,pwrite64,writev,pwritev,pwritev2:error=EIO:signal=SIGKILL"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    said = b""
    deadline = time.monotonic() + TIMEOUT
    while b"attached" not in said:
        left = deadline - time.monotonic()
        ready, _, _ = select.select([tracer.stderr], [], [], max(left, 0))
        chunk = os.read(tracer.stderr.fileno(), 4096) if ready else b""
        if not chunk:
            tracer.kill()
            fail("strace never attached to the board: %r" % said)
        said += chunk
    return tracer


def add_second_sub(twbbs, subdata):
    """A second sub like the first, keeping two messages, counted in BBSDATA.@SC."""
    first = read(subdata)[:128]
    second = bytearray(first)
    second[0:35] = b"Second Sub".ljust(35)
    second[35:65] = b"TTL.2".ljust(30)
    struct.pack_into("<hh", second, 100, 0, 2)  # message_count, max_messages
    struct.pack_into("<ih", second, 118, 0, 2)  # highest_serial, abs_number
    write(subdata, first + bytes(second))
    counters = os.path.join(twbbs, "BBSDATA.@SC")
    lines = read(counters).split(b"\r\n")
    items = lines[1].split(b",")
    items[1] = items[3] = b"2"  # sub_count, sub_id_counter
    lines[1] = b",".join(items)
    write(counters, b"\r\n".join(lines))


def to_second_sub(caller):
    caller.send("M")
    caller.expect(MENU)
    caller.send("+")
    caller.expect("\\{Second Sub  \\(#2\\)\\}")
    caller.expect(MENU)


def titles_of(ttl):
    data = read(ttl)
    return [data[i:i + 66].rstrip(b" ").decode("latin-1") for i in range(0, len(data), 128)]


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-killed-post-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = init_board(binary, board, env)
        subdata = os.path.realpath(os.path.join(twbbs, "DATA", "SUBDATA.@SC"))
        add_second_sub(twbbs, subdata)
        port = free_port()
        board_run = start_headless(binary, board, env, port)
        caller = None
        tracer = None
        try:
            # The first call: two posts, both read, so the read mark is the second's serial.
            caller = call(port)
            to_second_sub(caller)
            post(caller, "One")
            post(caller, "Two")
            caller.send("R")
            caller.answer("Enter starting number, \\{1-2\\} \\{CR=1\\}: ", "1\r")
            caller.answer("<\\?/Help>: ", "\r")
            caller.answer("<\\?/Help>: ", "\r")
            caller.answer("\\[y/N\\]: ", "n")
            caller.answer(MENU, "Q")
            caller.expect("<Main menu><\\?/Hlp>: ")
            log_off(caller)

            # The second call: a third post into the full sub, killed at its record write.
            caller = call(port)
            to_second_sub(caller)
            write_post(caller, "Three")
            tracer = kill_at_record_write(board_run.pid, subdata)
            caller.send("/S\r")
            try:
                board_run.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("the post never wrote the sub's record", caller)
            if board_run.returncode != -signal.SIGKILL:
                fail("the board ended with %r, not killed" % board_run.returncode, caller)
            tracer.wait(timeout=TIMEOUT)
            caller.close()

            # The board again: the sysop's global newscan.
            board_run = start_headless(binary, board, env, port)
            caller = call(port)
            caller.send("G")
            caller.expect("Message base newscan complete!|There are no new messages!")
            newscan = caller.text
            caller.answer("Press \\[RETURN\\] to continue, Q\\)uit: ", "Q")
            caller.expect("<Main menu><\\?/Hlp>: ")
            log_off(caller)
        except AssertionError as e:
            fail(str(e), caller)
        finally:
            if caller is not None:
                caller.close()
            if tracer is not None and tracer.poll() is None:
                tracer.kill()
            board_run.kill()
            board_run.wait()
        listed = titles_of(os.path.join(twbbs, "MSGS", "TTL.2"))
        if "Three" in listed and b"Three" not in newscan:
            fail("the sub lists %r, but the newscan passed Three by" % listed)
        if listed[:1] != ["One"]:
            fail("the sub lists %r" % listed)
    print("PASS")


if __name__ == "__main__":
    main()
