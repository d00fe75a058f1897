#!/usr/bin/python3
"""What a sysop meets first, end to end on the real tarnwick:

- a board that refuses to start says why on standard error, headless (an empty CONFIG.@SC, a
  modem on COM5) and at the console in tmux, where the board's last screen stays in the
  terminal above the message;
- a call that cannot be resumed from a damaged UNLOAD.@SC is told on standard error, headless;
- a board whose BBSDATA.@SC has lost its user count, or whose ALPHAUSR.@SC is garbled, still
  lets a telnet caller log on by name, and keeps the sysop's account and the index whole.

Usage: start_up_faults_test.py [PATH_TO_TARNWICK]"""

import os
import select
import struct
import subprocess
import sys
import tempfile
import time

import pexpect

from board_setup import (USER_RECORD, account_record, find_binary, free_port, init_board,
                         read, set_user_count, start_headless, sysop_record,
                         write)
from caller_line import dial, to_name_prompt

TIMEOUT = 30.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run_headless(binary, board, env):
    """Runs the board headless; returns (status, standard error) once it stops by itself."""
    try:
        done = subprocess.run([binary, "run", board, "--headless", "--com1",
                               "telnet:127.0.0.1:%d" % free_port()], env=env,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("tarnwick run --headless on %s did not stop by itself" % board)
    return done.returncode, done.stderr.decode(errors="replace")


def expect_refusal(binary, board, env, wanted):
    status, stderr = run_headless(binary, board, env)
    if status != 1 or any(text not in stderr for text in wanted):
        fail("headless refusal: status %d, standard error %r, wanted %r" % (status, stderr, wanted))


def console_refusal(binary, board, env):
    """The console in tmux: after the board stops, its last screen and the reason are left."""
    server = "tw-start-up-%d" % os.getpid()
    tmux = ["tmux", "-L", server, "-f", "/dev/null"]
    script = "%s run %s --com1 telnet:127.0.0.1:%d; echo tarnwick-ended-$?; sleep 60" % (
        binary, board, free_port())
    subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "30", script], env=env,
                   check=True)
    try:
        deadline = time.monotonic() + TIMEOUT
        shown = ""
        while "tarnwick-ended-" not in shown:
            if time.monotonic() > deadline:
                fail("the console run never ended; the pane shows:\n" + shown)
            time.sleep(0.2)
            shown = subprocess.run(tmux + ["capture-pane", "-p", "-J"], env=env,
                                   capture_output=True, text=True).stdout
    finally:
        subprocess.run(tmux + ["kill-server"], env=env)
    lines = shown.splitlines()
    screen = [n for n, line in enumerate(lines)
              if line.strip() == "You have a bad or missing configuration!"]
    reason = [n for n, line in enumerate(lines) if line.startswith(
        "tarnwick: You have a bad or missing configuration! (\\TWBBS\\CONFIG.@SC")]
    if not screen or not reason or screen[0] > reason[0] or "tarnwick-ended-1" not in shown:
        fail("the console did not leave the last screen and the reason:\n" + shown)


def damaged_unload_is_told_on_stderr(binary, tmp, env):
    """A call coming back from a door whose UNLOAD.@SC is damaged cannot be resumed: headless,
    the sysop reads why on standard error, and the board goes on to the wait screen."""
    board = os.path.join(tmp, "damaged-unload")
    twbbs = init_board(binary, board, env)
    write(os.path.join(twbbs, "BATCH", "UNLOAD.@SC"), b"not,a,call\r\n")
    board_run = start_headless(binary, board, env, free_port(), stderr=subprocess.PIPE)
    heard = b""
    try:
        deadline = time.monotonic() + TIMEOUT
        while b"BBS Failed to Reload -- Please try it again." not in heard:
            if time.monotonic() > deadline or board_run.poll() is not None:
                fail("a failed reload said nothing on standard error: %r" % heard)
            ready, _, _ = select.select([board_run.stderr], [], [], 0.2)
            if ready:
                heard += os.read(board_run.stderr.fileno(), 4096)
    finally:
        board_run.kill()
        board_run.wait()
    if b"UNLOAD.@SC" not in heard:
        fail("the reason does not name the damaged file: %r" % heard)
    if os.path.exists(os.path.join(twbbs, "BATCH", "UNLOAD.@SC")):
        fail("the damaged UNLOAD.@SC was left for the next start")


def caller_logs_on_by_name(port, env, name, password, what):
    caller = dial(port, env, timeout=TIMEOUT)  # once the board listens
    try:
        to_name_prompt(caller)
        caller.send(name + "\r")
        caller.expect("Password: ")
        caller.send(password + "\r")
        caller.expect("Valid password entered!")
    except (pexpect.TIMEOUT, pexpect.EOF) as e:
        fail("%s: %s could not log on: %s\nreceived: %r" % (what, name, type(e).__name__,
                                                       caller.before))
    finally:
        caller.terminate(force=True)


def damaged_board_lets_a_caller_in(binary, tmp, env, what, damage):
    board = os.path.join(tmp, what)
    twbbs = init_board(binary, board, env,
                       [sysop_record(), account_record(b"JOHN SMITH", b"PW", 20)])
    data = os.path.join(twbbs, "DATA")
    index = b"JOHN SMITH".ljust(30) + struct.pack("<h", 2) + b" " + \
        b"SYSOP".ljust(30) + struct.pack("<h", 1)
    write(os.path.join(data, "ALPHAUSR.@SC"), index)
    damage(twbbs)
    port = free_port()
    board_run = start_headless(binary, board, env, port, stderr=subprocess.PIPE)
    try:
        caller_logs_on_by_name(port, env, "JOHN SMITH", "PW", what)
    finally:
        board_run.kill()
        board_run.wait()
    users = read(os.path.join(data, "USERS.@SC"))
    if users[:5] != b"SYSOP" or users[USER_RECORD:USER_RECORD + 10] != b"JOHN SMITH":
        fail(what + ": the accounts changed: %r" % users[:30])
    count = int(read(os.path.join(twbbs, "BBSDATA.@SC")).split(b"\r\n")[0].split(b",")[1])
    if count != 2:
        fail(what + ": BBSDATA.@SC counts %d accounts" % count)


def blank_user_count(twbbs):
    set_user_count(twbbs, b"")


def garbled_index(twbbs):
    path = os.path.join(twbbs, "DATA", "ALPHAUSR.@SC")
    write(path, bytes((i * 37 + 11) % 256 for i in range(len(read(path)))))


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-start-up-") as tmp:
        board = os.path.join(tmp, "broken")
        init_board(binary, board, env)
        config = os.path.join(board, "TWBBS", "CONFIG.@SC")
        good = read(config)
        write(config, good.replace(b"\r\n1\r\n", b"\r\n5\r\n", 1))
        expect_refusal(binary, board, env, ["bad or missing configuration", "COM5"])
        write(config, b"")
        expect_refusal(binary, board, env, ["You have a bad or missing configuration!",
                                            "CONFIG.@SC"])
        console_refusal(binary, board, env)

        damaged_unload_is_told_on_stderr(binary, tmp, env)
        damaged_board_lets_a_caller_in(binary, tmp, env, "blank-count", blank_user_count)
        damaged_board_lets_a_caller_in(binary, tmp, env, "garbled-index", garbled_index)
    print("PASS")


if __name__ == "__main__":
    main()
