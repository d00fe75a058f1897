#!/usr/bin/python3
"""Offline mail end to end: the real tarnwick, its offline-mail door and a real offline reader.
The sysop's first message is in the board (posted by the door from a reply file made here); a
telnet caller runs the door from the door menu and downloads a packet with ZMODEM (real rz);
MultiMail in tmux opens that packet, lists the board's sub by name, shows the message with its
author and title, writes a reply and saves its reply packet; the caller uploads it with real sz,
is back at the main menu, and reads the reply in the sub through the board's newscan.

Usage: offline_mail_test.py [PATH_TO_TARNWICK]"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from board_setup import (account_record, find_binary, free_port, init_board, read,
                         start_headless, sysop_record, write)
from caller_line import MAIN_MENU, TelnetCaller, answered

TIMEOUT = 30.0
SUBJECT = "Hello offline world"
REPLY_LINE = "An answer written offline"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def reply_message(conference, to, subject, lines):
    """One message of a reply file: the header block and the text's blocks."""
    body = "\xe3".join(lines).encode("latin-1") + b"\xe3"
    body += b" " * (-len(body) % 128)
    header = (b" " + str(conference).encode().ljust(7) + b"01-04-27" + b"10:00" +
              to.encode().ljust(25) + b"SYSOP".ljust(25) + subject.encode().ljust(25) +
              b" " * 20 + str(1 + len(body) // 128).encode().ljust(6) + b"\xe1" +
              struct.pack("<H", conference) + b"\0\0 ")
    return header + body


def door_sys(account, name, level):
    lines = ["COM1:", "2400", "8", "1", "N", "Y", "Y", "N", "N", name, "x", "555  12345678",
             "555  12345678", "", str(level), "1", "", "3600", "60", "NG", "25", "N", " ", "7",
             "01/01/99", str(account), "0", "0", "0", "0"]
    return ("\r\n".join(lines) + "\r\n").encode()


def seed_message(qwk, board, twbbs, env):
    """The sysop's message, posted by the door itself from a reply file: run as a door with an
    upload batch file that copies the reply packet in place of a transfer."""
    conference = struct.unpack_from("<h", read(os.path.join(twbbs, "DATA", "SUBDATA.@SC")), 122)[0]
    seed = os.path.join(board, "SEED")
    os.makedirs(seed)
    write(os.path.join(seed, "TARNWICK.MSG"),
          b"TARNWICK".ljust(128) + reply_message(conference, "ALL", SUBJECT,
                                                  ["Is anybody reading offline?"]))
    subprocess.run(["zip", "-q", "-j", os.path.join(seed, "IN.REP"),
                    os.path.join(seed, "TARNWICK.MSG")], check=True)
    upload_bat = os.path.join(twbbs, "BATCH", "ZMODEMU.BAT")
    kept = read(upload_bat)
    write(upload_bat, b"@echo off\r\nCOPY C:\\SEED\\IN.REP %4\r\n")
    write(os.path.join(twbbs, "DOOR.SYS"), door_sys(1, "SYSOP", 99))
    door_env = dict(env, TWBBS_DRIVES="C=" + board)
    done = subprocess.run([qwk, os.path.join(twbbs, "DOOR.SYS")], input=b"UZQ", env=door_env,
                          cwd=os.path.join(twbbs, "DOORS"), capture_output=True, timeout=TIMEOUT)
    write(upload_bat, kept)
    os.remove(os.path.join(twbbs, "DOOR.SYS"))
    if b"1 replies posted" not in done.stdout:
        fail("the door did not post the sysop's message: %r" % done.stdout[-500:])


class Reader:
    """MultiMail in a tmux session of its own, its screen read with capture-pane."""

    def __init__(self, home, packet):
        self.session = "tw-mm-%d" % os.getpid()
        editor = os.path.join(home, "editor.sh")
        # The reply's text, written a second after the reader made its file (it looks at the
        # file's time to see whether anything was written).
        write(editor, ("#!/bin/sh\nsleep 1.1\nprintf '%s\\n' >> \"$1\"\n" % REPLY_LINE).encode())
        os.chmod(editor, 0o755)
        env = "HOME=%s EDITOR=%s TERM=xterm LANG=C" % (home, editor)
        subprocess.run(["tmux", "new-session", "-d", "-s", self.session, "-x", "100", "-y", "30",
                        "env %s mm %s" % (env, packet)], check=True)

    def screen(self):
        done = subprocess.run(["tmux", "capture-pane", "-p", "-t", self.session],
                              capture_output=True)
        return done.stdout.decode("latin-1")

    def keys(self, *keys):
        subprocess.run(["tmux", "send-keys", "-t", self.session] + list(keys), check=True)

    def wait_for(self, *texts):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            screen = self.screen()
            if all(t in screen for t in texts):
                return screen
            time.sleep(0.2)
        fail("MultiMail never showed %r; its screen:\n%s" % (texts, self.screen()))

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.session], capture_output=True)


def read_and_answer(home, packet):
    """MultiMail opens the packet, shows the sub and the message, and saves a reply packet."""
    reader = Reader(home, packet)
    try:
        reader.wait_for("Edit .mmailrc now?")
        reader.keys("n", "Enter")
        reader.wait_for("ANSI View: WELCOME")
        reader.keys("q")
        reader.wait_for("Active Areas", "General Discu", "Tarnwick BBS")
        reader.keys("Down")
        time.sleep(0.3)
        reader.keys("Enter")
        reader.wait_for(SUBJECT, "SYSOP")
        reader.keys("Enter")
        reader.wait_for("Subj: " + SUBJECT, "From: SYSOP", "Is anybody reading offline?")
        reader.keys("r")
        # The reader's questions on the way to a saved reply, each answered as it comes.
        answers = [("Reply goes to area", "Enter"), ("Subj: Re: " + SUBJECT, "Enter"),
                   ("Make letter private?", "Enter"), ("Cancel this letter?", "n"),
                   ("Taglines", "q")]
        deadline = time.monotonic() + TIMEOUT
        while answers and time.monotonic() < deadline:
            screen = reader.screen()
            for i, (text, key) in enumerate(answers):
                if text in screen:
                    reader.keys(key)
                    del answers[:i + 1]
                    time.sleep(0.5)
                    break
            else:
                time.sleep(0.2)
        rep = os.path.join(home, "mmail", "up", "tarnwick.rep")
        # Back to the area list and out of the packet: the reply packet is written.
        for _ in range(3):
            reader.keys("q")
            time.sleep(0.5)
            if os.path.exists(rep):
                break
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(rep) and time.monotonic() < deadline:
            time.sleep(0.2)
        if not os.path.exists(rep):
            fail("MultiMail saved no reply packet; its screen:\n" + reader.screen())
        time.sleep(0.5)
        return rep
    finally:
        reader.close()


def main():
    binary = find_binary()
    qwk = os.path.join(os.path.dirname(binary), "qwk")
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-qwk-") as tmp:
        board = os.path.join(tmp, "board")
        caller_record = account_record(b"JANE CALLER", b"WORDS", 30, last_call=b"Never")
        twbbs = init_board(binary, board, env, [sysop_record(), caller_record])
        seed_message(qwk, board, twbbs, env)
        home = os.path.join(tmp, "caller")
        os.makedirs(home)
        port = free_port()
        tarnwick = start_headless(binary, board, env, port, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            call(twbbs, home, port, tmp)
        finally:
            tarnwick.terminate()
            tarnwick.wait(timeout=30)
    print("PASS")


def call(twbbs, home, port, tmp):
    caller = answered(port, TelnetCaller)
    caller.send("\r")
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "n")
    caller.answer("Enter name/#: ", "JANE CALLER\r")
    caller.answer("Password: ", "WORDS\r")
    while True:
        m = caller.expect("(" + MAIN_MENU + "|to continue|Read your mail now\\?)")
        if m.group(1).startswith(b"<Main"):
            break
        caller.send("\r" if m.group(1) == b"to continue" else "n")

    # The door, third on a new board's list.
    caller.send("R")
    caller.answer("Offline Mail \\(QWK\\)", "")
    caller.answer("Enter door number \\[1-3\\], \\(\\?\\), \\(Q\\)uit: ", "3\r")
    caller.answer(r"Offline mail: \[D, U, C, Q, \?\]: ", "D")
    caller.expect("1 messages and 0 letters")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    if caller.run(["rz", "-b"], home) != 0:
        fail("the caller's rz failed")
    caller.expect("Your packet went through")
    packet = os.path.join(home, "TARNWICK.QWK")
    if not os.path.exists(packet):
        fail("no packet arrived: %s" % os.listdir(home))
    if struct.unpack_from("<i", read(os.path.join(twbbs, "DATA", "USERS.@SC")), 1536 + 1452)[0] != 1:
        fail("the caller's read mark did not move past the packet's message")

    mm_home = os.path.join(tmp, "reader")
    os.makedirs(mm_home)
    rep = read_and_answer(mm_home, packet)
    upload = os.path.join(home, "TARNWICK.REP")
    shutil.copy(rep, upload)

    caller.answer(r"Offline mail: \[D, U, C, Q, \?\]: ", "U")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    if caller.run(["sz", "-b", "TARNWICK.REP"], home) != 0:
        fail("the caller's sz failed")
    caller.expect("1 replies posted, 0 letters sent.")
    caller.answer(r"Offline mail: \[D, U, C, Q, \?\]: ", "Q")
    caller.expect(MAIN_MENU)

    # The reply is in the sub, after the sysop's message.
    caller.send("M")
    caller.expect("<Message base><\\?/Hlp>: ")
    caller.send("G")
    caller.answer("\\(#\\): ", "\r")
    caller.expect("Message 001:   " + SUBJECT)
    caller.answer("<\\?/Help>: ", "\r")
    caller.expect("Message 002:   Re: " + SUBJECT)
    caller.expect("Written by:   JANE CALLER  \\(#2\\)")
    caller.expect(REPLY_LINE)
    caller.answer("<\\?/Help>: ", "Q\r")
    caller.close()


if __name__ == "__main__":
    main()
