#!/usr/bin/python3
"""A board killed outright during an upload, end to end on the real tarnwick, headless: a caller
uploads with ZMODEM, and while the partial file lies in the upload's private landing directory
the board and every program below it get SIGKILL. The next start of the board removes the
landing directory with the partial file, and the upload is nowhere in the file directory.

Usage: upload_killed_test.py [PATH_TO_TARNWICK]"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from board_setup import find_binary, free_port, start_headless
from transfer_test import log_on, set_up, upload

TIMEOUT = 30.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def tree(root):
    """The process and everything below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def landings(files):
    return [os.path.join(files, name) for name in os.listdir(files)
            if name.startswith(".xfer-landing-")]


def wait_until(what, condition):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.05)


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-upload-killed-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs, _ = set_up(board, env, binary)
        files = os.path.join(twbbs, "FILES")
        home = os.path.join(tmp, "caller")
        os.makedirs(home)
        with open(os.path.join(home, "big.bin"), "wb") as f:
            f.write(os.urandom(20000000))
        port = free_port()
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        tarnwick = start_headless(binary, board, env, port, **quiet)
        try:
            caller = log_on(port)
            caller.send("T")
            caller.expect("<File transfers><\\?/Hlp>: ")
            def start_upload():
                try:
                    upload(caller, "big.zip", ["sz", "-b", "big.bin"], home)
                except (OSError, AssertionError):
                    pass  # the board is killed under it
            uploading = threading.Thread(target=start_upload, daemon=True)
            uploading.start()

            def partial_file_landing():
                for landing in landings(files):
                    try:
                        if any(os.path.getsize(os.path.join(landing, name)) > 0
                               for name in os.listdir(landing)):
                            return True
                    except OSError:
                        pass
                return False
            wait_until("no partial upload ever lay in a landing directory", partial_file_landing)
            for pid in tree(tarnwick.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            tarnwick.wait()
            caller.close()
            uploading.join(TIMEOUT)
            if not landings(files):
                fail("the kill left no landing directory to clean up: nothing was tested")

            tarnwick = start_headless(binary, board, env, port, **quiet)
            wait_until("the start left the landing directory: %s" % landings(files),
                       lambda: not landings(files))
            if any(name.lower() == "big.zip" for name in os.listdir(files)):
                fail("the killed upload reached the file directory")
        finally:
            for pid in tree(tarnwick.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            tarnwick.wait()
    print("PASS")


if __name__ == "__main__":
    main()
