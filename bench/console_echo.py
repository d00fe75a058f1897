#!/usr/bin/python3
"""A key at the sysop's console and its echo: the console of `tarnwick run` in a terminal against
an attached one (`tarnwick console` on a headless board), measured in the same run. Two new
boards with their sysop account each start at the wait screen, one with its console in a
pseudo-terminal of its own, the other headless with `tarnwick console` in one; both go to a
local logon ("L", no to the phone) and, at "Enter name/#: ", a letter is typed and timed until
the terminal shows it, then a backspace until the letter has gone. The two consoles take turns
key by key, each going first every other round, so both see the machine at the same moments.
Both terminals are read the same way (pyte renders what arrives and one cell is looked at), so
its cost is on both sides.
Prints the median, 90th and 99th percentile of each and the ratio of the medians.

Usage: console_echo.py [PATH_TO_TARNWICK] [--keys N]   (default: build/rel-bench/bin/tarnwick,
400 keys on each console)"""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from board_setup import free_port, init_board  # noqa: E402

TIMEOUT = 30.0
ROWS, COLUMNS = 30, 100
PROMPT = "Enter name/#:"


class Terminal:
    """A program on a pseudo-terminal of ROWS x COLUMNS, its output rendered by pyte."""

    def __init__(self, argv, env):
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.execvpe(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)

    def text(self):
        return "\n".join(self.screen.display)

    def read(self, timeout):
        if select.select([self.fd], [], [], timeout)[0]:
            try:
                self.stream.feed(os.read(self.fd, 65536))
            except OSError:
                sys.exit("the program on the terminal ended:\n" + self.text())

    def wait_for(self, test, what):
        deadline = time.monotonic() + TIMEOUT
        while not test():
            if time.monotonic() > deadline:
                sys.exit("never saw %s:\n%s" % (what, self.text()))
            self.read(0.05)

    def wait_for_text(self, text):
        self.wait_for(lambda: text in self.text(), repr(text))

    def prompt_line(self):
        for line in self.screen.display:
            if PROMPT in line:
                return line[line.index(PROMPT) + len(PROMPT):].rstrip()
        return None

    def find_field(self):
        """Where the prompt's field begins: its row, and the column after the prompt's blank."""
        for row, line in enumerate(self.screen.display):
            if PROMPT in line:
                self.field = (row, line.index(PROMPT) + len(PROMPT) + 1)
                return
        sys.exit("no logon prompt:\n" + self.text())

    def field_char(self):
        row, column = self.field
        return self.screen.buffer[row][column].data

    def send(self, keys):
        os.write(self.fd, keys)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def to_logon_prompt(term):
    term.wait_for_text("SCROLL LOCK")  # the host line: the console is up
    time.sleep(3)  # the wait screen has initialised the modem
    term.send(b"L")
    deadline = time.monotonic() + TIMEOUT
    while term.prompt_line() is None:
        if time.monotonic() > deadline:
            sys.exit("no logon prompt:\n" + term.text())
        if "off the hook" in term.text() or "ANSI graphics" in term.text():
            term.send(b"n")
            time.sleep(0.3)
        term.read(0.05)


def round_trip(term, key, done):
    """Seconds from the key to the first cell of the prompt's field passing `done` (one cell of
    the rendered screen is looked at, so the reading costs the same few microseconds on both
    sides)."""
    start = time.perf_counter()
    term.send(key)
    deadline = time.monotonic() + TIMEOUT
    while not done(term.field_char()):
        if time.monotonic() > deadline:
            sys.exit("no echo of %r:\n%s" % (key, term.text()))
        term.read(TIMEOUT)
    return time.perf_counter() - start


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    args = list(sys.argv[1:])
    keys = 400
    if "--keys" in args:
        i = args.index("--keys")
        keys = int(args[i + 1])
        del args[i:i + 2]
    binary = os.path.abspath(args[0] if args else "build/rel-bench/bin/tarnwick")
    if not os.access(binary, os.X_OK):
        sys.exit("no tarnwick at " + binary)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-console-echo-") as tmp:
        own_dir, attached_dir = os.path.join(tmp, "own"), os.path.join(tmp, "attached")
        init_board(binary, own_dir, env)
        init_board(binary, attached_dir, env)
        line = "telnet:127.0.0.1:%d"
        log = open(os.path.join(tmp, "log"), "wb")
        headless = subprocess.Popen(
            [binary, "run", attached_dir, "--headless", "--com1", line % free_port()],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        terms = []
        try:
            own = Terminal([binary, "run", own_dir, "--com1", line % free_port()], env)
            terms.append(own)
            socket_path = os.path.join(attached_dir, "console.sock")
            deadline = time.monotonic() + TIMEOUT
            while not os.path.exists(socket_path):
                if time.monotonic() > deadline:
                    sys.exit("the headless board offered no console")
                time.sleep(0.05)
            attached = Terminal([binary, "console", attached_dir], env)
            terms.append(attached)
            for term in terms:
                to_logon_prompt(term)
            for term in terms:
                term.find_field()
            times = {"own terminal": [], "attached": []}
            pairs = [("own terminal", own), ("attached", attached)]
            for k in range(keys):
                order = pairs if k % 2 == 0 else pairs[::-1]
                letter = chr(ord("a") + k % 26)
                for name, term in order:  # the letter shows (in either case, as names do)
                    times[name].append(round_trip(term, letter.encode(),
                                                  lambda c, l=letter: c.lower() == l))
                for name, term in order:  # the backspace takes it away
                    times[name].append(round_trip(term, b"\b", lambda c: c == " "))
            print("%-14s %9s %9s %9s" % ("console", "median", "p90", "p99"))
            for name, values in times.items():
                print("%-14s %7.0f us %7.0f us %7.0f us" %
                      (name, statistics.median(values) * 1e6, quantile(values, 0.9) * 1e6,
                       quantile(values, 0.99) * 1e6))
            ratio = statistics.median(times["attached"]) / statistics.median(times["own terminal"])
            print("attached / own terminal, median: %.2f (%d keys each)" %
                  (ratio, len(times["attached"])))
        finally:
            for term in terms:
                term.close()
            headless.send_signal(signal.SIGTERM)
            try:
                headless.wait(timeout=10)
            except subprocess.TimeoutExpired:
                headless.kill()
                headless.wait()


if __name__ == "__main__":
    main()
