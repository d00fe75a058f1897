#!/usr/bin/python3
"""Echomail between two boards on this machine, end to end with real components: boards A and B,
each the real tarnwick with its own binkd on loopback, share their first sub as one echo. The
sysop of A posts there; after binkd's session the message is in B's sub with its author and
title. B's sysop replies; the reply reaches A threaded to the first message (its "Regarding"
line). Then A scans the first message out again (its scan mark put back): B drops it as a
duplicate and its sub keeps two messages.

Usage: echomail_exchange_test.py [PATH_TO_TARNWICK]"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from board_setup import find_binary, free_port, init_board, read, start_headless
from caller_line import answered, to_main_menu

TIMEOUT = 45.0
MENU = "<Message base><\\?/Hlp>: "


DIAGNOSIS = []


def fail(message, caller=None):
    print("FAIL: " + message)
    for path in DIAGNOSIS:
        for root, _, files in os.walk(path):
            for f in files:
                full = os.path.join(root, f)
                print(full)
                if f.endswith(".log"):
                    print(read(full).decode("latin-1")[-1500:])
    if caller is not None:
        print("received: %r" % caller.text[-400:])
    sys.exit(1)


def settings(own, peer, listen, peer_port):
    return ("address = %s\norigin = Board %s\ndirectory = echomail\nlisten = 127.0.0.1:%d\n"
            "uplink = %s 127.0.0.1:%d PW\necho = 1 TW.TEST %s\n"
            % (own, own, listen, peer, peer_port, peer))


def titles(twbbs):
    data = read(os.path.join(twbbs, "MSGS", "TTL.1")) if os.path.exists(
        os.path.join(twbbs, "MSGS", "TTL.1")) else b""
    return [(data[i:i + 66].rstrip(b" ").decode("latin-1"),
             data[i + 66:i + 96].rstrip(b" ").decode("latin-1"))
            for i in range(0, len(data) - 127, 128)]


def wait_for(what, test):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def post_and_log_off(port, title, reply=False):
    caller = to_main_menu(answered(port, timeout=60.0), "SYSOP", "SECRET")
    caller.send("M")
    caller.expect(MENU)
    if reply:
        caller.send("R")
        caller.answer("Enter starting number, \\{1-1\\} \\{CR=1\\}: ", "1\r")
        caller.answer("<\\?/Help>: ", "R\r")
        caller.answer("Reply publicly to above message\\? \\[Y/n\\]: ", "\r")
    else:
        caller.send("P")
    caller.answer("message name, Q/Quit", title + "\r")
    caller.answer("Post this message\\? \\[Y/n\\]: ", "\r")
    caller.answer("Anonymous message\\? \\[y/N\\]: ", "\r")
    caller.answer("to list more commands", "The text of %s.\r" % title)
    caller.expect("The text of %s\\.\r\n" % title)
    caller.send("/S\r")
    caller.expect("Saved!")
    if reply:
        caller.send("Q\r")
    caller.answer(MENU, "Q")
    caller.expect("<Main menu><\\?/Hlp>: ")
    caller.send("O")
    caller.answer("\\[y/N\\]: ", "Y")
    try:
        caller.expect("(?!)")
    except AssertionError as e:
        if "hung up" not in str(e):
            raise
    caller.close()


def main():
    binary = find_binary()
    binkd = shutil.which("binkd") or "/usr/sbin/binkd"
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-echomail-") as tmp:
        boards = {}
        ports = {"a": free_port(), "b": free_port()}
        addresses = {"a": "21:1/100", "b": "21:1/200"}
        runs = []
        try:
            for name, peer in (("a", "b"), ("b", "a")):
                board = os.path.join(tmp, name)
                twbbs = init_board(binary, board, env)
                with open(os.path.join(board, "echomail.conf"), "w") as f:
                    f.write(settings(addresses[name], addresses[peer], ports[name], ports[peer]))
                line = free_port()
                runs.append(start_headless(binary, board, env, line))
                boards[name] = (board, twbbs, line)
                DIAGNOSIS.append(os.path.join(board, "echomail"))
            for name in ("a", "b"):
                conf = os.path.join(boards[name][0], "echomail", "binkd.conf")
                wait_for("binkd.conf of " + name,
                         lambda: os.path.exists(conf) and b"node 21:1" in read(conf))
                runs.append(subprocess.Popen([binkd, "-q", conf], stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL, start_new_session=True))

            post_and_log_off(boards["a"][2], "Hello B")
            got = wait_for("the post on B", lambda: titles(boards["b"][1]))
            if got != [("Hello B", "Sysop")]:
                fail("B's sub holds %r" % got)

            post_and_log_off(boards["b"][2], "Hello A", reply=True)
            got = wait_for("the reply on A", lambda: len(titles(boards["a"][1])) == 2 and
                           titles(boards["a"][1]))
            if got[1] != ("Hello A", "Sysop"):
                fail("A's sub holds %r" % got)
            slots = read(os.path.join(boards["a"][1], "MSGS", "SUB.1"))
            if b"Regarding:  [Hello B]" not in slots or b"The text of Hello A." not in slots:
                fail("the reply on A is not threaded to Hello B")

            # The first message goes out again: B drops it.
            with open(os.path.join(boards["a"][0], "echomail", "tossed.log"), "a") as f:
                f.write("S 1 0\n")
            with open(os.path.join(boards["a"][0], "echomail", "inbound", "wake.pkt"), "wb"):
                pass  # any arrival starts a round on A; this one is no packet and is set aside
            inbound_b = os.path.join(boards["b"][0], "echomail", "inbound")
            log_a = os.path.join(boards["a"][0], "echomail", "binkd.log")
            wait_for("the second sending", lambda: read(log_a).count(b"sent:") >= 2)
            wait_for("B's toss", lambda: not [f for f in os.listdir(inbound_b)
                                              if f.lower().endswith(".pkt")])
            time.sleep(1.0)
            got = titles(boards["b"][1])
            if len(got) != 2:
                fail("the duplicate changed B's sub: %r" % got)
            print("PASS")
        finally:
            for run in runs:
                try:
                    os.killpg(run.pid, signal.SIGTERM) if isinstance(run, subprocess.Popen) \
                        and run.args[0] == binkd else run.terminate()
                except (ProcessLookupError, AttributeError):
                    pass
            for run in runs:
                try:
                    run.wait(timeout=10)
                except Exception:
                    run.kill()


if __name__ == "__main__":
    main()
