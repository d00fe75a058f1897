#!/usr/bin/python3
"""The sysop's tools, end to end: the real tarnwick with its console in tmux and a telnet caller
whose ANSI screen a terminal emulator draws. The caller pages while the sysop is away and while
he is there (F12 and its second binding Esc =), the sysop quiets a page (Esc 5), answers with F1,
chats on the split screen and line by line, leaves the chat with F1's second binding (Esc 1) and
opens the DOS shell and comes back from it, resumes the call; the caller adds a board to the
other-BBS list and finds it; held at the post title prompt, the caller is asked for the title
again once the sysop resumes; F10 throws the caller off with its goodbye and the caller log says
so. John calls again and hangs up while the sysop has him on hold: the menu waits for the sysop,
whose Q ends the call rather than quitting the board at the wait screen. Then the sysop calls in,
reads the log of the day, opens the sysop module, edits a user, reads the caller log, cannot
write DOSDROP.BAT or a file outside the text directory with F, cannot point a file directory at
the batch directory nor upload DOSDROP.BAT, finds the drop to DOS without it even once he has set
a sysop password, and once DOSDROP.BAT is there and a sysop password set drops to a shell on the
line and comes back to the call.

Usage: sysop_tools_test.py [PATH_TO_TARNWICK]"""

import os
import struct
import subprocess
import sys
import tempfile
import time

import pexpect
import pyte

from board_setup import account_record, find_binary, free_port, init_board
from tmux_pane import TmuxPane

TIMEOUT = 30.0
COLUMNS, ROWS = 82, 27  # the console's terminal: the PC screen and the host line below it
MAIN_MENU = "Main Menu\u2550\u2550\u2500\u2500\u2500 [?]"  # the main menu's prompt as it arrives


def fail(message, *screens):
    print("FAIL: " + message)
    for screen in screens:
        print("-" * 80)
        print(screen() if callable(screen) else screen)
    sys.exit(1)


class Console(TmuxPane):
    """The board's console in a tmux session of its own."""

    def __init__(self, binary, board, env):
        # A plain shell for the hot-key menu's D, whose prompt the test knows.
        command = "env SHELL=/bin/sh PS1='$ ' %s run %s" % (binary, board)
        super().__init__("tw-sysop-%d" % os.getpid(), command, env, COLUMNS, ROWS)

    def chord(self, second):
        """Esc, then a key a moment later, as a sysop types a second binding by hand."""
        self.keys("Escape")
        time.sleep(0.3)
        self.typed(second)

    def wait_for(self, text, caller=None):
        deadline = time.monotonic() + TIMEOUT
        while text not in self.screen():
            if time.monotonic() > deadline:
                fail("the console never showed %r" % text, self.screen,
                     *([caller.text] if caller else []))
            time.sleep(0.1)

    def wait_for_line(self, text):
        """Until a line of the screen is the text (tmux drops the blanks at the end)."""
        deadline = time.monotonic() + TIMEOUT
        while text not in [line.rstrip() for line in self.screen().split("\n")]:
            if time.monotonic() > deadline:
                fail("the console never showed the line %r" % text, self.screen)
            time.sleep(0.1)

    def row(self, r):
        lines = self.screen().split("\n")
        return lines[r - 1] if r <= len(lines) else ""


class Caller:
    """A telnet caller with an ANSI terminal drawn by a terminal emulator."""

    def __init__(self, port, env):
        self.child = pexpect.spawn("telnet", ["127.0.0.1", str(port)], env=env,
                                   dimensions=(25, 80))
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.seen = ""  # everything received, as text

    def text(self):
        return "\n".join(self.screen.display)

    def read(self):
        try:
            data = self.child.read_nonblocking(4096, timeout=0.2)
        except pexpect.TIMEOUT:
            return
        self.stream.feed(data)
        self.seen += data.decode("utf-8", errors="replace")

    def wait_for(self, text, console=None):
        """Until text has arrived since the last wait."""
        deadline = time.monotonic() + TIMEOUT
        while text not in self.seen:
            if time.monotonic() > deadline:
                fail("the caller never received %r" % text, self.text,
                     *([console.screen] if console else []))
            try:
                self.read()
            except pexpect.EOF:
                fail("the line closed before %r" % text, self.text)
        self.seen = self.seen[self.seen.index(text) + len(text):]

    def send(self, keys):
        self.child.send(keys)

    def answer(self, prompt, keys, console=None):
        self.wait_for(prompt, console)
        self.send(keys)

    def row(self, r):
        return self.screen.display[r - 1]

    def hung_up(self):
        try:
            self.child.expect(pexpect.EOF, timeout=TIMEOUT)
        except pexpect.TIMEOUT:
            fail("the line stayed up", self.text)


def log_on(port, env, name, password, console):
    caller = Caller(port, env)
    caller.answer("Press ESC twice or RETURN", "\r")
    caller.answer("Can you see ANSI graphics?", "y", console)
    caller.answer("Enter name/#: ", name + "\r", console)
    caller.answer("Password: ", password + "\r", console)
    # The post-logon pauses, as many as there are, then the main menu.
    deadline = time.monotonic() + TIMEOUT
    while MAIN_MENU not in caller.seen:
        if time.monotonic() > deadline:
            fail("no main menu after the logon", caller.text, console.screen)
        if "to continue" in caller.seen:
            caller.wait_for("to continue")
            caller.send("\r")
        caller.read()
    caller.wait_for(MAIN_MENU)
    return caller


def wait_for_file(path, text):
    """Until the file holds the text (the end of a call writes its logs after the hang-up)."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        if os.path.exists(path):
            with open(path, "rb") as f:
                if text in f.read():
                    return
        if time.monotonic() > deadline:
            fail("%s never held %r" % (path, text))
        time.sleep(0.1)


def both_show(console, caller, row, text):
    if not caller.row(row).startswith(text) or not console.row(row).startswith(text):
        fail("row %d should start with %r" % (row, text), caller.text, console.screen)


def ansi_user(name, password, level):
    """An expert (no menu screens between commands) with ANSI and pages of 23 lines."""
    return account_record(name, password, level, ansi=1, page_length=23, expert=1)


def lay_down(binary, board, env):
    sysop = bytearray(ansi_user(b"SYSOP", b"SECRET", 99))
    struct.pack_into("<h", sysop, 1500, 1)  # the full-screen editor, which F needs
    return init_board(binary, board, env, [bytes(sysop), ansi_user(b"JOHN SMITH", b"PW", 20)])


def johns_call(console, port, env, twbbs):
    caller = log_on(port, env, "JOHN SMITH", "PW", console)

    # Paging: away, there (Esc =), quieted (Esc 5), there again (F12 twice).
    caller.send("C")
    caller.wait_for("Sorry, the sysop is away from the keyboard now.", console)
    caller.wait_for(MAIN_MENU)
    console.chord("=")
    console.wait_for("SCROLL LOCK on")
    caller.send("C")
    caller.wait_for("Paging the sysop...", console)
    console.wait_for(" Chat Call ON ", caller)
    console.chord("5")
    caller.wait_for(MAIN_MENU)
    caller.send("\r")  # the next prompt redraws nothing, but the page is gone
    caller.wait_for(MAIN_MENU)
    console.keys("F12")
    console.wait_for("SCROLL LOCK off")
    console.keys("F12")
    console.wait_for("SCROLL LOCK on")
    caller.send("C")
    caller.wait_for("Paging the sysop...", console)

    # The sysop answers: the caller holds, the menu is on the console only.
    console.keys("F1")
    console.wait_for("Sysop Hot-Key Menu", caller)
    caller.wait_for("Please hold!", console)
    if "Hot-Key" in caller.text():
        fail("the caller sees the hot-key menu", caller.text)

    # The split screen, typed from both sides.
    console.typed("T")
    caller.wait_for("Two-Way Chat System!", console)
    console.typed("Hello John")
    caller.wait_for("Hello John", console)
    caller.send("Hi sysop")
    console.wait_for("Hi sysop", caller)
    console.typed("!")
    caller.wait_for("!")
    both_show(console, caller, 3, "Hello John!")
    both_show(console, caller, 15, "Hi sysop")
    if "Two-Way Chat System!" not in caller.row(13) or caller.row(13).rstrip() != console.row(13).rstrip():
        fail("the title bar", caller.text, console.screen)
    console.chord("1")  # F1's second binding ends the chat
    caller.wait_for(" Please Wait! ", console)
    console.wait_for("Choose:")

    # The line chat, ended with F1.
    console.typed("C")
    caller.wait_for("Chat mode is <ON>", console)
    console.typed("Line by line now\r")
    caller.wait_for("Line by line now", console)
    caller.send("Fine by me\r")
    console.wait_for("Fine by me", caller)
    console.keys("F1")
    caller.wait_for("Leaving chatmode..", console)
    console.wait_for("Choose:")

    # The DOS shell takes the console's terminal and gives the board's screen back after EXIT.
    console.typed("D")
    console.wait_for_line("$")
    console.typed("echo from-the-shell\r")
    console.wait_for("from-the-shell")
    console.typed("EXIT\r")
    console.wait_for("Sysop Hot-Key Menu")
    if "from-the-shell" in console.screen():
        fail("the board's screen was not drawn again", console.screen)
    console.typed("Q")
    caller.wait_for(" Resume your call! ", console)
    caller.wait_for(MAIN_MENU, console)

    # The other-BBS list: add a board and find it.
    caller.send("B")
    caller.answer("(Q)uit:", "A", console)
    caller.answer("###-###-####", "555-123-4567\r", console)
    caller.answer("name of the BBS system.", "The Rusty Modem\r", console)
    caller.answer("CR = 300", "2400\r", console)
    caller.answer("CR = 2400", "14.4\r", console)
    caller.answer("run from.", "HOMEBRW\r", console)
    caller.answer("Is this OKAY?", "Y", console)
    caller.wait_for("That BBS has been added to the list.", console)
    caller.answer("(Q)uit:", "F", console)
    caller.answer("system-type", "rusty\r", console)
    caller.wait_for("The Rusty Modem", console)
    caller.wait_for("Search complete.", console)
    caller.answer("(Q)uit:", "Q", console)
    caller.wait_for(MAIN_MENU, console)
    with open(os.path.join(twbbs, "TEXT", "BBSLIST.TXT"), "rb") as f:
        if b"The Rusty Modem" + b" " * 31 + b"555-123-4567  2400/14.4   HOMEBRW\r\n" not in f.read():
            fail("BBSLIST.TXT does not hold the board")

    # Held at the post title prompt: once the sysop resumes the call, the caller is asked for the
    # title again and the one typed then is taken; the hold is not taken for Q.
    caller.send("M")
    caller.wait_for("Message Base\u2550\u2550", console)
    caller.send("P")
    caller.wait_for("message name", console)
    caller.wait_for("   /> ", console)
    console.keys("F1")
    console.wait_for("Choose:", caller)
    caller.wait_for("Please hold!", console)
    console.typed("Q")
    caller.wait_for(" Resume your call! ", console)
    caller.wait_for("   /> ", console)
    caller.send("Held title\r")
    caller.answer("Post this message?", "N", console)
    caller.wait_for("message name", console)
    caller.answer("   /> ", "Q\r", console)
    caller.answer("Message Base\u2550\u2550", "Q", console)
    caller.wait_for(MAIN_MENU, console)

    # F10 throws the caller off.
    console.keys("F10")
    caller.wait_for(" You are being annoying .. Goodbye! ", console)
    caller.hung_up()
    wait_for_file(os.path.join(twbbs, "DATA", "CALLLOG.@SC"), b"Kicked off by sysop!")
    console.wait_for("idle")


def hang_up_on_hold(console, port, env, twbbs):
    """The caller hangs up while the sysop has him on hold: the menu stays until the sysop's Q,
    which leaves it, and the lost carrier then ends the call; the Q never reaches the wait
    screen, where it would quit the board."""
    caller = log_on(port, env, "JOHN SMITH", "PW", console)
    console.keys("F1")
    console.wait_for("Sysop Hot-Key Menu", caller)
    caller.wait_for("Please hold!", console)
    caller.child.close(force=True)
    time.sleep(3)
    if "Sysop Hot-Key Menu" not in console.screen() or "Choose:" not in console.screen():
        fail("the menu left when the caller hung up", console.screen)
    console.typed("Q")
    wait_for_file(os.path.join(twbbs, "DATA", "CALLLOG.@SC"), b"Drop carrier!")
    console.wait_for("idle")
    time.sleep(1)
    if "Thank you for using" in console.screen() or "idle" not in console.screen():
        fail("the sysop's Q reached the wait screen", console.screen)


def sysops_call(console, port, env, twbbs):
    caller = log_on(port, env, "1", "SECRET", console)
    caller.send("L")
    caller.wait_for("John Smith  (#2)", console)
    caller.wait_for(MAIN_MENU, console)
    caller.send("!")
    caller.answer("<Sysop module><?/Hlp>: ", "E", console)
    caller.answer("Q/Quit", "2\r", console)
    caller.answer("Edit this user?", "Y", console)
    caller.wait_for("Editing account #2", console)
    caller.answer("(Q), (?): ", "5", console)
    caller.answer("[0-99]:", "30\r", console)
    caller.wait_for("Level changed to: 30", console)
    caller.answer("(Q), (?): ", "Q", console)
    caller.answer("<Sysop module><?/Hlp>: ", "V", console)
    caller.wait_for("Kicked off by sysop!", console)
    # The log runs past a page: on through the More prompts.
    deadline = time.monotonic() + TIMEOUT
    while "Clear the log?" not in caller.seen:
        if time.monotonic() > deadline:
            fail("the caller log never asked to be cleared", caller.text, console.screen)
        if " More, [Q]/Abort " in caller.seen:
            caller.wait_for(" More, [Q]/Abort ")
            caller.send("\r")
        caller.read()
    caller.answer("Clear the log?", "N", console)
    # On the line, F writes no batch file the board runs (tarnwick.conf allows none on a new
    # board) and no file outside its directories.
    caller.answer("<Sysop module><?/Hlp>: ", "F", console)
    caller.answer("Choose [?]=list again:", "B", console)
    caller.answer("of the file to edit.", "dosdrop\r", console)
    caller.wait_for("No batch file is changed from a remote call (see tarnwick.conf).", console)
    caller.answer("Choose [?]=list again:", "T", console)
    caller.answer("of the file to edit.", "..\\DATA\\X.TX\r", console)
    caller.wait_for("Only a plain file name such as NAME.EXT", console)
    caller.answer("Choose [?]=list again:", "Q", console)
    for path in (("BATCH", "DOSDROP.BAT"), ("DATA", "X.TX")):
        if os.path.exists(os.path.join(twbbs, *path)):
            fail("F wrote " + "/".join(path))
    # Nor can the line put DOSDROP.BAT there another way: no file directory is pointed at the
    # batch directory, and an upload that would land on a batch file is refused.
    caller.answer("<Sysop module><?/Hlp>: ", "T", console)
    caller.answer("Enter command. (Q=Quit),(?):", "2\r", console)
    caller.answer("Enter command. (Q=Quit),(?):", "\\", console)
    caller.answer("FULL pathnames!", "\b" * 15 + "c:\\twbbs\\batch\r", console)
    caller.wait_for("Batch files lie there: not set from a remote call (see tarnwick.conf).", console)
    caller.answer("Enter command. (Q=Quit),(?):", "Q", console)
    caller.answer("<Sysop module><?/Hlp>: ", "Q", console)
    caller.answer(MAIN_MENU, "T", console)
    caller.answer("Transfers\u2550\u2550", "U", console)
    caller.answer("FILENAME.EXT, (Q)uit", "dosdrop.bat\r", console)
    caller.answer("short description of the file.  Q/Quit", "A drop to DOS\r", console)
    deadline = time.monotonic() + TIMEOUT
    while "Write more detailed description?" not in caller.seen:
        if time.monotonic() > deadline:
            fail("the upload never asked for a detailed description", caller.text, console.screen)
        if "[Y/n/s]" in caller.seen:  # not asked in the sysop directory
            caller.wait_for("[Y/n/s]")
            caller.send("Y")
        caller.read()
    caller.answer("Write more detailed description?", "N", console)
    caller.wait_for("That is a batch file the board runs: no remote call may upload it.", console)
    caller.answer("Transfers\u2550\u2550", "Q", console)
    caller.answer(MAIN_MENU, "!", console)
    if os.path.exists(os.path.join(twbbs, "BATCH", "DOSDROP.BAT")):
        fail("the line wrote BATCH/DOSDROP.BAT")
    # So a sysop password set from the line opens no drop to DOS on a new board: it has no
    # DOSDROP.BAT, and nobody on the line can write one.
    caller.answer("<Sysop module><?/Hlp>: ", "P", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "2", console)
    caller.answer("to clear any current password.", "WIZARD\r", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "Q", console)
    caller.answer("<Sysop module><?/Hlp>: ", "D", console)
    caller.wait_for("The DOSDROP.BAT file is not in", console)
    caller.answer("<Sysop module><?/Hlp>: ", "P", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "2", console)
    caller.answer("to clear any current password.", "NONE\r", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "Q", console)
    # The remote drop to DOS is off until the sysop adds DOSDROP.BAT at the machine and sets a
    # sysop password; then it is a shell on the caller's line, and the call goes on after it.
    with open(os.path.join(twbbs, "BATCH", "DOSDROP.BAT"), "wb") as f:
        # The board's own PS1 does not reach a program on the caller's line: the batch file
        # sets the prompt.
        f.write(b"SET PS1=dropped:\r\nbash --norc -i\r\n")
    caller.answer("<Sysop module><?/Hlp>: ", "D", console)
    caller.wait_for("No sysop password is set: the drop to DOS is for the console.", console)
    caller.answer("<Sysop module><?/Hlp>: ", "P", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "2", console)
    caller.answer("to clear any current password.", "WIZARD\r", console)
    caller.answer("Choose [1-2] <Q/Quit>: ", "Q", console)
    caller.answer("<Sysop module><?/Hlp>: ", "D", console)
    caller.answer("Jump to MS-DOS shell?", "Y", console)
    caller.answer("dropped:", "echo DROP-$((6*7))\r", console)
    caller.wait_for("DROP-42", console)
    caller.send("exit\r")
    caller.answer(MAIN_MENU, "/O", console)
    caller.hung_up()
    console.wait_for("idle")


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="screen-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-sysop-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs = lay_down(binary, board, env)
        port = free_port()
        conf = os.path.join(board, "tarnwick.conf")
        with open(conf) as f:
            settings = f.read()
        with open(conf, "w") as f:
            f.write(settings.replace("com1 = telnet:127.0.0.1:2323",
                                     "com1 = telnet:127.0.0.1:%d" % port))
        console = Console(binary, board, env)
        try:
            console.wait_for("idle")
            johns_call(console, port, env, twbbs)
            hang_up_on_hold(console, port, env, twbbs)
            sysops_call(console, port, env, twbbs)
            with open(os.path.join(twbbs, "DATA", "USERS.@SC"), "rb") as f:
                users = f.read()
            if struct.unpack_from("<h", users, 1536 + 1482)[0] != 30:
                fail("the user editor's change did not reach USERS.@SC")
        finally:
            console.close()
    print("PASS")


if __name__ == "__main__":
    main()
