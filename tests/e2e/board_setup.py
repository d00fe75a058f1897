"""Helpers for the end-to-end tests: a new board from `tarnwick init`, with a sysop account
already in its user file so that the board starts at the wait screen."""

import os
import socket
import struct
import sys

import pexpect

USER_RECORD = 1536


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


def account_record(name, password, level):
    """The record of an account that finished registering, like the sysop's."""
    record = bytearray(sysop_record())
    record[0:30] = name.ljust(30)
    record[42:52] = password.ljust(10)
    struct.pack_into("<h", record, 1482, level)
    return bytes(record)


def set_user_count(twbbs, count):
    """Writes the user count (bytes, as BBSDATA.@SC holds it) into the counters."""
    path = os.path.join(twbbs, "BBSDATA.@SC")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    items = lines[0].split(b",")
    items[1] = count
    lines[0] = b",".join(items)
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def init_board(binary, board, env):
    """Lays down a board with one account (the sysop); returns nothing, exits on failure."""
    output, status = pexpect.run(binary + " init " + board, withexitstatus=True, env=env)
    if status != 0:
        sys.exit("tarnwick init failed: " + output.decode(errors="replace"))
    twbbs = os.path.join(board, "TWBBS")
    with open(os.path.join(twbbs, "DATA", "USERS.@SC"), "wb") as users:
        users.write(sysop_record())
    set_user_count(twbbs, b"1")
