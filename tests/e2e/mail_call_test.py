#!/usr/bin/python3
"""The second caller, end to end: the real tarnwick on a new board with the sysop's account. A
caller arrives over telnet, registers and writes the validation letter in the line editor; the
sysop logs on at the console, is told of the letter, reads it with the hint on the level that
validates a caller, validates the caller with the user editor and replies; on the next call the caller reads the reply. The user file and the mail
file are then looked at as the board left them.

Usage: mail_call_test.py [PATH_TO_TARNWICK]"""

import os
import struct
import tempfile

import pexpect

from board_setup import (USER_RECORD, find_binary, free_port, init_board, quit_at_wait_screen,
                         read, run_at_console)
from caller_line import NEW_CALLER, dial, to_name_prompt
from logon_call_test import Console, fail

SLOT = 3780


def telnet(port, env):
    return to_name_prompt(dial(port, env))


def step(caller, console, what, pairs):
    """Each (pattern, keys) in turn: wait for the pattern, then send the keys."""
    try:
        for pattern, keys in pairs:
            caller.expect(pattern)
            if keys:
                caller.send(keys)
    except (pexpect.TIMEOUT, pexpect.EOF) as e:
        fail("%s: %s waiting for %r\nreceived: %r" % (what, type(e).__name__, pattern,
                                                       caller.before), console.screen)


def register(caller, console):
    step(caller, console, "registration", NEW_CALLER + [
        # The validation letter, in the line editor.
        ("Type in your new-user letter now!", ""),
        ("to list more commands", "Please validate me, I am new here.\r"),
        ("", "/S\r"),
        ("Saved!", ""),
        ("Your account number is:  2", ""),
        ("to continue", "\r"),
    ])


def log_off(caller, console, what):
    """At the main menu's prompt: O and yes."""
    caller.send("O")
    step(caller, console, what, [("Leave Tarnwick BBS\\? \\[y/N\\]: ", "Y")])
    try:
        caller.expect(pexpect.EOF)
    except pexpect.TIMEOUT:
        fail(what + ": the call did not end", console.screen)


def through_pauses(caller, console, what, pattern):
    """Answers the post-logon sequence's pauses until the pattern arrives."""
    while True:
        try:
            index = caller.expect(["to continue", pattern])
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            fail("%s: %s\nreceived: %r" % (what, type(e).__name__, caller.before),
                 console.screen)
        if index == 1:
            return
        caller.send("\r")


def until_menu(caller, console, what):
    through_pauses(caller, console, what, "<Main menu><\\?/Hlp>: ")


def sysop_reads_validates_and_replies(console):
    console.answer("Modem - COM1", "T")
    console.answer("Take phone off the hook?", "n")
    console.answer("Read your mail now?", "y")
    console.answer("to start, (Q)uit: ", "\r")
    console.wait_for("New User Validation Letter")
    console.wait_for("Please validate me, I am new here.")
    # Under it, what validating means on a new board.
    console.wait_for("Validating? C sets the sender's level. New users come in at 10,")
    console.wait_for("and the file directories and new subs of a new board need 20.")
    console.answer("<?/Help>: ", "E")
    console.answer("(D)elete, [CR,S] = Save", "5")
    console.answer("user.  [0-99]:", "20\r")
    console.wait_for("Level changed to: 20")
    console.answer("Save and continue, (Q), (?): ", "S")
    console.wait_for("Account #2 edited and saved!")
    console.answer("<?/Help>: ", "R")
    console.answer("Do you wish to reply to New Person?", "y")
    console.answer("Reply anonymously?", "n")
    console.answer("Enter title for your letter.", "Welcome aboard\r")
    console.answer("to list more commands", "You are validated: enjoy the board.\r")
    console.child.send("/S\r")
    console.wait_for("Saved!")
    console.wait_for("All letters have been read..")


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-mail-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = init_board(binary, board, env)
        port = free_port()
        child = run_at_console(binary, board, env, port)
        console = Console(child)
        console.wait_for("Modem - COM1")

        # The second caller registers and writes to the sysop.
        caller = telnet(port, env)
        register(caller, console)
        until_menu(caller, console, "after registering")
        log_off(caller, console, "the first call")
        console.wait_for("Modem - COM1", fresh=True)

        # The sysop, at the console.
        sysop_reads_validates_and_replies(console)
        console.answer("to continue", "\r")
        console.answer("<Main menu><?/Hlp>: ", "O")
        console.answer("Leave Tarnwick BBS?", "y")
        console.wait_for("Modem - COM1", fresh=True)

        # The caller's next call: the reply is waiting.
        caller = telnet(port, env)
        step(caller, console, "the second call", [
            ("", "NEW PERSON\r"),
            ("Password: ", "SECRET\r"),
            ("Valid password entered!", ""),
        ])
        through_pauses(caller, console, "the second call", "read and replied to you on")
        through_pauses(caller, console, "the second call",
                       "You have 1 piece\\(s\\) of mail waiting.")
        step(caller, console, "the reply", [
            ("Read your mail now\\? \\[y/N\\]: ", "Y"),
            ("to start, \\(Q\\)uit: ", "\r"),
            ("  Subject:   Welcome aboard", ""),
            ("  Sent by:   Sysop  \\(#1\\)", ""),
            ("Reply to: Your previous letter.", ""),
            ("You are validated: enjoy the board.", ""),
            ("<\\?/Help>: ", "D"),
            ("All letters have been read..", ""),
        ])
        until_menu(caller, console, "after reading")
        log_off(caller, console, "the second call")
        console.wait_for("Modem - COM1", fresh=True)

        users = read(os.path.join(twbbs, "DATA", "USERS.@SC"))
        newcomer = users[USER_RECORD:2 * USER_RECORD]
        if newcomer[0:10] != b"NEW PERSON":
            fail("account 2 is %r" % newcomer[0:30])
        if struct.unpack_from("<h", newcomer, 1482)[0] != 20:
            fail("the caller was not validated")
        for account, record in ((1, users[:USER_RECORD]), (2, newcomer)):
            if record[372:884].strip(b" "):
                fail("account %d still lists mail: %r" % (account, record[372:400]))
        mail = read(os.path.join(twbbs, "MAIL", "MAIL.@SC"))
        if mail[:SLOT] != b"0" * SLOT:
            fail("the slot map still marks letters: %r" % mail[:8])
        if b"Please validate me" not in mail or b"You are validated" not in mail:
            fail("the letters were not stored in the mail file")

        if quit_at_wait_screen(child).exitstatus != 0:
            fail("tarnwick ended with status %s" % child.exitstatus, console.screen)
    print("PASS")


if __name__ == "__main__":
    main()
