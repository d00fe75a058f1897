"""Helpers for the end-to-end tests: a new board from `tarnwick init`, with a sysop account (and
any others a test lays down) already in its user file so that the board starts at the wait
screen, and the board run at a console in a pseudo-terminal or headless."""

import os
import socket
import struct
import subprocess
import sys

import pexpect

USER_RECORD = 1536
FILE_RECORD = 350


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def find_binary():
    if len(sys.argv) > 1:
        return os.path.abspath(sys.argv[1])
    root = os.environ.get("TW_BINARY_DIR", "build/dev")
    for candidate in ("src/tarnwick", "bin/tarnwick", "tarnwick"):
        path = os.path.join(root, candidate)
        if os.access(path, os.X_OK):
            return os.path.abspath(path)
    sys.exit("cannot find the tarnwick binary below " + root)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def sysop_record():
    record = bytearray(b" " * USER_RECORD)
    record[0:30] = b"SYSOP".ljust(30)
    record[42:52] = b"SECRET".ljust(10)
    for offset in range(1283, USER_RECORD):  # the numbers and the unused bytes
        record[offset] = 0
    struct.pack_into("<h", record, 1482, 99)  # security level
    struct.pack_into("<h", record, 1486, 1)   # mail sent: a finished registration
    return bytes(record)


def account_record(name, password, level, ansi=0, page_length=0, expert=0, file_points=0,
                   last_call=None):
    """The record of an account that finished registering, like the sysop's, with these
    settings (and, with last_call, the date of its last call as the record holds it)."""
    record = bytearray(sysop_record())
    record[0:30] = name.ljust(30)
    record[42:52] = password.ljust(10)
    if last_call is not None:
        record[272:292] = last_call.ljust(20)
    struct.pack_into("<i", record, 1472, file_points)
    struct.pack_into("<h", record, 1482, level)
    struct.pack_into("<h", record, 1490, ansi)
    struct.pack_into("<h", record, 1492, page_length)
    struct.pack_into("<h", record, 1496, expert)
    return bytes(record)


def file_record(name, description, serial):
    """A file list record: uploaded by the sysop, no detailed description, free."""
    record = bytearray(b" " * FILE_RECORD)
    record[0:12] = name.encode().ljust(12)
    record[12:60] = description.encode().ljust(48)
    record[60:272] = b"*-*".ljust(212)
    record[272:312] = b"The Sysop  (#1)".ljust(40)
    record[312:324] = b"Aug 05, 1992"
    record[324:336] = b"199208051507"
    struct.pack_into("<hhhhhi", record, 336, 0, 0, 0, 0, 0, serial)
    return bytes(record)


def set_user_count(twbbs, count):
    """Writes the user count (bytes, as BBSDATA.@SC holds it) into the counters."""
    path = os.path.join(twbbs, "BBSDATA.@SC")
    lines = read(path).split(b"\r\n")
    items = lines[0].split(b",")
    items[1] = count
    lines[0] = b",".join(items)
    write(path, b"\r\n".join(lines))


def init_new_board(binary, board, env):
    """`tarnwick init`: a new board without accounts; exits on failure."""
    output, status = pexpect.run(binary + " init " + board, withexitstatus=True, env=env)
    if status != 0:
        sys.exit("tarnwick init failed: " + output.decode(errors="replace"))


def init_board(binary, board, env, accounts=None):
    """Lays down a board whose user file holds these account records (by default the sysop's
    alone), counted in BBSDATA.@SC; returns the board's TWBBS directory, exits on failure."""
    init_new_board(binary, board, env)
    if accounts is None:
        accounts = [sysop_record()]
    twbbs = os.path.join(board, "TWBBS")
    write(os.path.join(twbbs, "DATA", "USERS.@SC"), b"".join(accounts))
    set_user_count(twbbs, str(len(accounts)).encode())
    return twbbs


def com1(port):
    return "telnet:127.0.0.1:%d" % port


def run_at_console(binary, board, env, port, rows=26, columns=80):
    """`tarnwick run` with its console in a pseudo-terminal of rows x columns and its line on
    telnet at port (a pexpect child)."""
    return pexpect.spawn(binary, ["run", board, "--com1", com1(port)], env=env,
                         dimensions=(rows, columns))


def quit_at_wait_screen(child, timeout=30):
    """The sysop's Q at the wait screen; the child once the program has ended (its exitstatus
    and signalstatus set)."""
    child.send("q")
    child.expect(pexpect.EOF, timeout=timeout)
    child.close()
    return child


def start_headless(binary, board, env, port, **popen):
    """`tarnwick run --headless` with its line on telnet at port, in the background."""
    return subprocess.Popen([binary, "run", board, "--headless", "--com1", com1(port)], env=env,
                            **popen)
