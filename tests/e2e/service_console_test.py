#!/usr/bin/python3
"""The board as a service, end to end: a new board started headless with no terminal at all
waits for its first account; `tarnwick console` in tmux attaches, makes the sysop's account at
the console and detaches, the board going on. A telnet caller logs on; the console attaches in
the middle of the call, the sysop answers with the hot-key menu and chats line by line, F10
throws the caller off; while the caller is in a door, the console shows what the door sends.
Not one byte of an attach or a detach reaches the caller. A second
console is refused while one is attached; the board stops on SIGTERM as on the sysop's Q, and
removes its socket.

Usage: service_console_test.py [PATH_TO_TARNWICK]"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from board_setup import find_binary, free_port, init_new_board, start_headless
from caller_line import NEW_CALLER, TelnetCaller, answered
from tmux_pane import TmuxPane

TIMEOUT = 30.0
COLUMNS, ROWS = 82, 27


def fail(message, *screens):
    print("FAIL: " + message)
    for screen in screens:
        print("-" * 80)
        print(screen() if callable(screen) else screen)
    sys.exit(1)


class Console(TmuxPane):
    """`tarnwick console` in a tmux session; the pane stays after it ends, to read its last
    words."""

    def __init__(self, binary, board, env, name):
        command = "%s console %s; echo console-ended-$?; sleep 60" % (binary, board)
        super().__init__("tw-service-%d-%s" % (os.getpid(), name), command, env, COLUMNS, ROWS)

    def wait_for(self, pattern, caller=None):
        deadline = time.monotonic() + TIMEOUT
        while not re.search(pattern, self.screen()):
            if time.monotonic() > deadline:
                fail("the console never showed %r" % pattern, self.screen,
                     *([lambda: caller.text[-800:]] if caller else []))
            time.sleep(0.1)

    def detach(self):
        self.keys("C-]")
        self.wait_for("detached; the board goes on")
        self.wait_for("console-ended-0")


def wait_for_socket(path, board):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path):
        if board.poll() is not None or time.monotonic() > deadline:
            fail("the headless board offered no console socket")
        time.sleep(0.05)


def quiet_during(caller, action):
    """What reaches the caller while `action` runs and for a moment after: nothing, or fail."""
    before = len(caller.text)
    action()
    caller._pump(0.5)
    if len(caller.text) != before:
        fail("the caller received %r" % caller.text[before:])


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-service-") as tmp:
        board_dir = os.path.join(tmp, "board")
        init_new_board(binary, board_dir, env)
        port = free_port()
        # A service has no terminal: nothing on standard input, output to a pipe.
        board = start_headless(binary, board_dir, env, port, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               start_new_session=True)
        consoles = []
        try:
            socket_path = os.path.join(board_dir, "console.sock")
            wait_for_socket(socket_path, board)
            if os.stat(socket_path).st_mode & 0o077:
                fail("the console socket is open to others: %o" % os.stat(socket_path).st_mode)

            # The first account, made through an attached console.
            console = Console(binary, board_dir, env, "first")
            consoles.append(console)
            console.wait_for(re.escape("Proceed? [Y/n]"))
            console.keys("Enter")
            console.wait_for("Enter name/#:")
            for pattern, keys in NEW_CALLER:
                console.wait_for(pattern.rstrip())
                console.typed(keys.replace("\r", ""))
                if keys.endswith("\r"):
                    console.keys("Enter")
            console.wait_for("Your account number is:  1")
            deadline = time.monotonic() + TIMEOUT
            while "Main Menu" not in console.screen() and "Main menu" not in console.screen():
                if time.monotonic() > deadline:
                    fail("no main menu after the first account", console.screen)
                if "to continue" in console.screen() or "Read your mail now" in console.screen():
                    console.keys("n" if "Read your mail" in console.screen() else "Enter")
                time.sleep(0.3)
            console.typed("o")
            console.wait_for(re.escape("[y/N]"))
            console.typed("y")
            console.wait_for("Modem - COM1|Ring detected|SCROLL LOCK")
            console.detach()

            # A caller logs on with the account the console made.
            caller = answered(port, TelnetCaller)
            caller.send("\r")
            caller.answer("ANSI graphics\\? \\[y/N\\]: ", "n")
            caller.answer("Enter name/#: ", "1\r")
            caller.answer("Password: ", "SECRET\r")
            while True:
                m = caller.expect("(<Main menu>|to continue|Read your mail now\\?)")
                if m.group(1) == b"<Main menu>":
                    break
                caller.send("\r" if m.group(1) == b"to continue" else "n")
            caller.expect("Hlp>: ")

            # The console attaches in the middle of the call and shows it, unseen by the caller.
            holder = [None]

            def attach():
                holder[0] = Console(binary, board_dir, env, "call")
                holder[0].wait_for("<Main menu>")

            quiet_during(caller, attach)
            console = holder[0]
            consoles.append(console)

            # A second console is refused while this one holds the board.
            second = Console(binary, board_dir, env, "second")
            consoles.append(second)
            second.wait_for("another console is attached")
            second.keys("Enter")  # no, do not take it over
            second.wait_for("console-ended-1")

            # The hot-key menu and the line chat, from the attached console.
            console.keys("F1")
            console.wait_for("Choose:", caller)
            caller.expect("Please hold!")
            console.typed("C")
            caller.expect("Chat mode is <ON>")
            console.typed("Hello from the service")
            console.keys("Enter")
            caller.expect("Hello from the service")
            caller.send("Hi sysop\r")
            console.wait_for("Hi sysop", caller)
            console.keys("F1")
            caller.expect("Leaving chatmode..")
            console.wait_for("Choose:")
            console.typed("Q")
            caller.expect("Resume your call")
            caller.expect("Hlp>: ")

            quiet_during(caller, console.detach)
            console = Console(binary, board_dir, env, "again")
            consoles.append(console)
            console.wait_for("<Main menu>")

            # In a door the console shows what the door sends the caller, and the call comes
            # back to the main menu with the console still attached.
            caller.send("R")
            caller.expect("Enter door number \\[1-3\\], \\(\\?\\), \\(Q\\)uit: ")
            caller.send("1\r")
            caller.expect("Guess #1: ")
            console.wait_for(re.escape("*** Number Hunt ***"), caller)
            low, high = 1, 100
            while True:
                guess = (low + high) // 2
                caller.send("%d\r" % guess)
                m = caller.expect("(Higher!|Lower!|You found it)")
                if m.group(1) == b"You found it":
                    break
                low, high = (guess + 1, high) if m.group(1) == b"Higher!" else (low, guess - 1)
                caller.expect("Guess #\\d: ")
            caller.expect("Play again\\? \\(Y/N\\): ")
            caller.send("N")
            caller.expect("Hlp>: ")
            console.wait_for("<Main menu>", caller)
            console.keys("F10")
            caller.expect("You are being annoying .. Goodbye!")
            deadline = time.monotonic() + TIMEOUT
            while caller._pump(0.2):
                if time.monotonic() > deadline:
                    fail("the caller was not hung up")
            console.wait_for("Modem - COM1")
            console.detach()

            # The service manager's stop: the sysop's quit.
            board.send_signal(signal.SIGTERM)
            try:
                board.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("the board did not stop on SIGTERM")
            if board.returncode != 0:
                fail("the board stopped with %s: %s" % (board.returncode,
                                                        board.stderr.read().decode()))
            if os.path.exists(socket_path):
                fail("the board left its console socket behind")
        finally:
            for console in consoles:
                console.close()
            if board.poll() is None:
                board.kill()
                board.wait()
    print("PASS")


if __name__ == "__main__":
    main()
