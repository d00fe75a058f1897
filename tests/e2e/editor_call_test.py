#!/usr/bin/python3
"""The editors, end to end: the real tarnwick, callers on telnet posting in the first sub.

- Backspace follows the terminal the caller's client names: for xterm DEL is Backspace, for
  syncterm DEL deletes under the cursor; BS is Backspace and ESC [3~ deletes under the cursor
  for both.
- A paste longer than the full-screen editor's 45 lines costs the caller little, and /S typed
  after it still saves; what the paste holds after that is not taken as menu keys.
- The line editor saves itself at its 45th line, and the rest of the paste is dropped too.
- Words typed at the end of a line cost the caller a byte a key, blanks included.

Usage: editor_call_test.py [PATH_TO_TARNWICK]"""

import os
import re
import struct
import sys
import tempfile
import time

from board_setup import account_record, find_binary, free_port, init_board, start_headless
from board_setup import sysop_record
from caller_line import TelnetCaller, answered

# The prompts, for callers with ANSI and without.
MESSAGE_BASE = rb"(?:<Message base><\?/Hlp>|Message Base\S* \[\?\]\x1b\[0m): "
MAIN_MENU = rb"(?:<Main menu><\?/Hlp>|Main Menu\S* \[\?\]\x1b\[0m): "
ANSI_SEQUENCE = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")


def fail(message, caller=None):
    print("FAIL: " + message)
    if caller is not None:
        print("last received: %r" % caller.text[-800:])
    sys.exit(1)


def editor_account(name, editor_mode, ansi):
    record = bytearray(account_record(name, b"WORDS", 30, ansi=ansi))
    struct.pack_into("<h", record, 1500, editor_mode)
    return bytes(record)


def log_on(port, name, ansi, terminal_type=None):
    caller = answered(port, lambda p: TelnetCaller(p, terminal_type=terminal_type))
    caller.send("\r")
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "y" if ansi else "n")
    caller.answer("Enter name/#: ", name + "\r")
    caller.answer("Password: ", "WORDS\r")
    while True:
        m = caller.expect(rb"(to continue|Read your mail now|" + MAIN_MENU + rb")")
        if m.group(1) == b"to continue":
            caller.send("\r")
        elif m.group(1) == b"Read your mail now":
            caller.send("n")
        else:
            return caller


def start_post(caller, title):
    caller.send("M")
    caller.expect(MESSAGE_BASE)
    caller.send("P")
    caller.answer(r"Enter the desired (?:\x1b\[[0-9;]*m)?message name", title + "\r")
    caller.answer(r"Post this message\?", "\r")


def log_off(caller):
    caller.send("Q")
    caller.expect(MAIN_MENU)
    caller.send("O")
    caller.answer(r"\[y/N\]", "Y")
    caller.close()


def message_files(twbbs):
    data = b""
    folder = os.path.join(twbbs, "MSGS")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data += f.read()
    return data


def backspace_follows_the_terminal(port, twbbs):
    # Typed: BS after Y, DEL at the end of the line, "!", Home, the Delete key, End.
    keys = "Hello worldXY\b\x7f!\x1b[H\x1b[3~\x1b[F\r"
    for terminal_type, saved in (("xterm-256color", b"ello world! by xterm"),
                                 ("syncterm", b"ello worldX! by syncterm")):
        caller = log_on(port, "ANSI CALLER", True, terminal_type)
        start_post(caller, "Keys of " + terminal_type)
        caller.expect("For: Standard Message")
        caller.send(keys.replace("!", "! by " + terminal_type))
        time.sleep(0.5)
        caller.send("/s\r")
        caller.expect("Saved!")
        caller.expect(MESSAGE_BASE)
        log_off(caller)
        stored = message_files(twbbs)
        if saved not in stored:
            fail("for %s the message should read %r; the message files hold %r" %
                 (terminal_type, saved, re.findall(rb"[ -~]*by " + terminal_type.encode(),
                                                   stored)))


def wait_quiet(caller, seconds=1.0):
    """Reads until the board has sent nothing for `seconds`."""
    quiet_since, seen = time.monotonic(), len(caller.text)
    while time.monotonic() - quiet_since < seconds:
        caller._pump(0.1)
        if len(caller.text) != seen:
            quiet_since, seen = time.monotonic(), len(caller.text)


def typing_costs_a_byte_a_key(port):
    caller = log_on(port, "ANSI CALLER", True, "xterm")
    start_post(caller, "Typing")
    caller.expect("For: Standard Message")
    caller.send("x")  # the first key selects the text colour
    wait_quiet(caller)
    words = " one two three four five six seven eight nine ten"
    before = len(caller.text)
    caller.send(words)
    wait_quiet(caller)
    sent = len(caller.text) - before
    if sent > len(words):
        fail("%d keys typed at the end of a line made %d bytes: %r" %
             (len(words), sent, caller.text[before:]))
    caller.send("\r/a\r")
    caller.answer(r"ABORT document\?", "y")
    caller.expect(MESSAGE_BASE)
    log_off(caller)


def saved_then_quiet(caller, what_leaked):
    """After "Saved!": the message base's prompt comes once, whatever the paste still held, and
    the caller logs off."""
    caller.expect("Saved!")
    caller.expect(MESSAGE_BASE)
    time.sleep(1.5)
    caller.send("Q")
    caller.expect(MAIN_MENU)
    tail = caller.text[caller.text.rfind(b"Saved!"):]
    if len(re.findall(MESSAGE_BASE, tail)) != 1:
        fail(what_leaked, caller)
    caller.send("O")
    caller.answer(r"\[y/N\]", "Y")
    caller.close()


def full_screen_paste(port, twbbs):
    caller = log_on(port, "ANSI CALLER", True, "xterm")
    start_post(caller, "A long paste")
    caller.expect("For: Standard Message")
    words = "the quick brown fox jumps over the lazy dog near the river bank "
    paste = "".join("%02d %s\r" % (n, words) for n in range(1, 61))
    before = len(caller.text)
    caller.send(paste)
    # The paste is read at the port's rate; its last line shows nowhere (the document is
    # full), so wait until the board has sent nothing for a while.
    wait_quiet(caller, 2.0)
    sent = len(caller.text) - before
    if sent > 2 * len(paste):
        fail("a %d-byte paste into the full-screen editor made %d bytes of output" %
             (len(paste), sent))
    caller.send("/s\r?\r?\r")
    caller.expect(r"Saving \( 45 lines\) \.\. ")
    saved_then_quiet(caller, "the keys after /S reached the message base's menu")
    if b"01 the quick brown fox" not in message_files(twbbs):
        fail("the pasted message was not stored")


def line_editor_paste(port):
    caller = log_on(port, "LINE CALLER", False)
    start_post(caller, "Lines pasted")
    caller.expect("to list more commands")
    paste = "".join("line %d\r" % n for n in range(1, 46)) + "?\r?\rQ\r"
    caller.send(paste)
    caller.expect("Done..Saving file..")
    saved_then_quiet(caller, "the line editor's paste went on at the message base's menu")


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-editor-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = init_board(binary, board, env, [
            sysop_record(), editor_account(b"ANSI CALLER", 6, 1),
            editor_account(b"LINE CALLER", 0, 0)])
        port = free_port()
        board_run = start_headless(binary, board, env, port)
        try:
            backspace_follows_the_terminal(port, twbbs)
            typing_costs_a_byte_a_key(port)
            full_screen_paste(port, twbbs)
            line_editor_paste(port)
        except AssertionError as e:
            fail(str(e))
        finally:
            board_run.kill()
            board_run.wait()
    print("PASS")


if __name__ == "__main__":
    main()
