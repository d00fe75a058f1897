#!/usr/bin/python3
"""What a door may take with it and leave behind, end to end on the real tarnwick, headless,
started from a login that holds agents, tickets and cloud keys:

- a door gets a short environment: none of the login's secrets, but PATH, HOME and the board's
  drive map;
- a program a door starts in a session of its own (setsid), holding the caller's terminal, ends
  with the door, both when the door ends and when the caller hangs up inside it;
- a door whose program is not there says "Bad command or file name" on standard error and in the
  caller log;
- the sysop's K in the door utility keeps a built-in protocol's batch file a door pointed at.

Usage: door_children_test.py [PATH_TO_TARNWICK]"""

import os
import struct
import subprocess
import sys
import tempfile
import threading
import time

import pexpect

from board_setup import (account_record, find_binary, free_port, init_board, read,
                         start_headless, sysop_record, write)
from caller_line import MAIN_MENU, logged_on

TIMEOUT = 30.0

SECRETS = {
    "SSH_AUTH_SOCK": "/tmp/sysop-agent.sock",
    "KRB5CCNAME": "FILE:/tmp/krb5cc_sysop",
    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/run/user/0/bus",
    "XDG_RUNTIME_DIR": "/run/user/0",
    "AWS_SECRET_ACCESS_KEY": "wJalrXUtnFEMI",
    "GITHUB_TOKEN": "ghp_secret",
}

# The door: writes its environment to $1, starts a program that leaves the door's session and
# keeps the caller's terminal open, waits until that one has written its process id to $2, and
# then ends, or with "wait" as $3 waits for the caller.
DOOR_PROGRAM = """#!/bin/sh
env > "$1"
setsid sh -c 'echo $$ > "$0"; exec sleep 600' "$2" &
while [ ! -s "$2" ]; do sleep 0.1; done
echo "The door is open."
if [ "$3" = wait ]; then read answer; fi
"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def door_record(name, batch):
    record = bytearray(b" " * 128)
    record[0:30] = name.ljust(30)
    record[30:70] = batch.ljust(40)
    record[70:82] = b"Jan 01, 2027"
    struct.pack_into("<hhihhh", record, 108, 10, 0, 0, 1, 0, 0)  # level 10, no ANSI, ...
    return bytes(record)


def batch(lines):
    return b"".join(line + b"\r\n" for line in
                    [b"@echo off", b"cd \\TWBBS\\DOORS"] + lines + [b"C:", b"cd \\TWBBS",
                                                                    b"BBS.BAT"])


def set_door_count(twbbs, count):
    path = os.path.join(twbbs, "BBSDATA.@SC")
    lines = read(path).split(b"\r\n")
    items = lines[1].split(b",")
    items[4] = count
    lines[1] = b",".join(items)
    write(path, b"\r\n".join(lines))


class Stderr:
    """The board's standard error, read all the time on a thread of its own."""

    def __init__(self, stream):
        self.text = ""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in iter(stream.readline, b""):
            with self.lock:
                self.text += line.decode(errors="replace")

    def has(self, text):
        with self.lock:
            return text in self.text


def wait_until(what, condition):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.1)


def alive(pid):
    """A process that still runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return False


def run_door(caller, number):
    caller.send("R")
    caller.expect("Enter door number \\[1-4\\], \\(\\?\\), \\(Q\\)uit: ")
    caller.send("%d\r" % number)


def orphan_ends(twbbs, pid_file, what):
    pid = int(read(os.path.join(twbbs, pid_file)).strip())
    try:
        wait_until("%s: the door's setsid program (pid %d) outlived it" % (what, pid),
                   lambda: not alive(pid))
    finally:
        if alive(pid):
            os.kill(pid, 9)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", **SECRETS)
    with tempfile.TemporaryDirectory(prefix="tw-door-children-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = init_board(binary, board, env,
                           [sysop_record(), account_record(b"JOHN CALLER", b"PW", 30)])
        doors = os.path.join(twbbs, "DOORS")
        program = os.path.join(doors, "OPENER")
        write(program, DOOR_PROGRAM.encode())
        os.chmod(program, 0o755)
        write(os.path.join(doors, "OPENER.BAT"),
              batch([b"OPENER C:\\TWBBS\\ENV.TXT C:\\TWBBS\\ORPHAN1.PID"]))
        write(os.path.join(doors, "WAITER.BAT"),
              batch([b"OPENER C:\\TWBBS\\ENV2.TXT C:\\TWBBS\\ORPHAN2.PID wait"]))
        write(os.path.join(doors, "GONE.BAT"), batch([b"NOSUCHDOOR C:\\TWBBS\\DOOR.SYS"]))
        write(os.path.join(twbbs, "DATA", "DOORDATA.@SC"),
              door_record(b"Opener", b"C:\\TWBBS\\DOORS\\OPENER.BAT") +
              door_record(b"Gone Door", b"C:\\TWBBS\\DOORS\\GONE.BAT") +
              door_record(b"Waiter", b"C:\\TWBBS\\DOORS\\WAITER.BAT") +
              door_record(b"Zmodem Door", b"C:\\TWBBS\\BATCH\\ZMODEMD.BAT"))
        set_door_count(twbbs, b"4")

        port = free_port()
        board_run = start_headless(binary, board, env, port, stderr=subprocess.PIPE)
        stderr = Stderr(board_run.stderr)
        try:
            caller = logged_on(port, env, "2", "PW", TIMEOUT)
            try:
                run_door(caller, 1)
                caller.expect("The door is open.")
                caller.expect("Now Back To Tarnwick BBS")
                caller.expect(MAIN_MENU)
                orphan_ends(twbbs, "ORPHAN1.PID", "the door ended")

                run_door(caller, 2)
                caller.expect("Now Back To Tarnwick BBS")
                caller.expect(MAIN_MENU)

                run_door(caller, 3)
                caller.expect("The door is open.")
            except (pexpect.TIMEOUT, pexpect.EOF) as e:
                fail("the caller's side: %s\nreceived: %r" % (type(e).__name__, caller.before))
            caller.terminate(force=True)
            orphan_ends(twbbs, "ORPHAN2.PID", "the caller hung up")

            wait_until("standard error never told of the missing program: %r" % stderr.text,
                       lambda: stderr.has("Bad command or file name (NOSUCHDOOR)"))
            calllog = os.path.join(twbbs, "DATA", "CALLLOG.@SC")
            wait_until("the caller log never told of the failed door",
                       lambda: os.path.exists(calllog) and
                       b"Door failed --> Bad command or file name (NOSUCHDOOR)" in read(calllog))

            sysop = logged_on(port, env, "1", "SECRET", TIMEOUT)
            try:
                sysop.send("R")
                sysop.expect("\\(Q\\)uit: ")
                sysop.send("!")
                sysop.expect("Tarnwick Door Utility")
                sysop.expect("Enter command. \\(Q\\),\\(\\?\\): ")
                sysop.send("4\r")
                sysop.expect("Current door --> Zmodem Door")
                sysop.send("K")
                sysop.expect("\\[y/N\\]: ")
                sysop.send("Y")
                sysop.expect("Ok to kill this door\\? \\[y/N\\]: ")
                sysop.send("Y")
                sysop.expect("zmodemd.bat stays: a transfer protocol runs it.")
            except (pexpect.TIMEOUT, pexpect.EOF) as e:
                fail("the sysop's side: %s\nreceived: %r" % (type(e).__name__, sysop.before))
            sysop.terminate(force=True)
            if not os.path.exists(os.path.join(twbbs, "BATCH", "ZMODEMD.BAT")):
                fail("removing a door deleted the ZMODEM download batch file")
        finally:
            board_run.kill()
            board_run.wait()

        door_env = read(os.path.join(twbbs, "ENV.TXT")).decode(errors="replace")
        names = {line.split("=", 1)[0] for line in door_env.splitlines() if "=" in line}
        for secret in SECRETS:
            if secret in names:
                fail("%s reached the door:\n%s" % (secret, door_env))
        for needed in ("PATH", "HOME", "TWBBS_DRIVES"):
            if needed not in names:
                fail("the door lacks %s:\n%s" % (needed, door_env))
    print("PASS")


if __name__ == "__main__":
    main()
