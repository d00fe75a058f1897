#!/usr/bin/python3
"""The line, end to end on the real tarnwick, headless with telnet and SSH on COM1:

- a telnet caller's overlong subnegotiations (a NAWS padded past 512 bytes with "OY" in it, a
  10 KB terminal type) are dropped up to their IAC SE: the caller stays at the main menu;
- an `ssh -T` caller (no terminal, LF for RETURN) passes the arrival prompt with LF and logs on
  typing LF and CR LF line ends;
- a CONFIG.@SC that puts the modem on COM2 while only COM1 has a line is refused at once;
- the repository's own board keeps its SSH host key out of git;

and at the console in tmux, 100 columns wide with the host line below the screen:

- the wait screen's command list (SPACE) shows the SSH key's fingerprint whole, and the host
  line, too narrow for it, shows none of it rather than a part;
- a caller who calls while the sysop is logged on locally with the phone on the hook hears each
  unanswered ring, and the host line says who is ringing;
- D at the wait screen leaves "Type EXIT ... to return" above the shell's prompt, and EXIT
  brings the wait screen back.

Usage: line_test.py [PATH_TO_TARNWICK]"""

import os
import subprocess
import sys
import tempfile
import time

from board_setup import account_record, find_binary, free_port, init_board, read, sysop_record, \
    write
from caller_line import IAC, SB, SE, SshCaller, TelnetCaller, answered
from tmux_pane import TmuxPane

TIMEOUT = 30.0
COLUMNS, ROWS = 100, 27  # the console's terminal: the PC screen and the host line below it
MAIN_MENU = r"<Main menu><\?/Hlp>: "
NAWS, TTYPE = 31, 24


class HayesRing:
    """The virtual modem's ring: the indicator's seconds, and the seconds from ring to ring."""
    INDICATOR, PERIOD = 2, 6


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def host_key_ignored():
    """`./run` lays the live board down in the repository's board/ folder, beside the default
    content: its private host key must not be something `git add -A` picks up."""
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    inside = subprocess.run(["git", "-C", repo, "rev-parse", "--is-inside-work-tree"],
                            capture_output=True, text=True)
    if inside.returncode != 0 or inside.stdout.strip() != "true":
        print("note: %s is not a git work tree; the ignore check is left out" % repo)
        return
    for name in ("board/ssh_host_ed25519_key", "board/ssh_host_ed25519_key.pub"):
        if subprocess.run(["git", "-C", repo, "check-ignore", "-q", name]).returncode != 0:
            fail("git does not ignore " + name)


def log_on(caller, enter):
    """From the arrival prompt to the main menu as JANE CALLER, RETURN typed as `enter`."""
    caller.send(enter)
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "n")
    caller.answer("Enter name/#: ", "JANE CALLER" + enter)
    caller.answer("Password: ", "WORDS" + enter)
    while True:
        m = caller.expect(r"(to continue|%s)" % MAIN_MENU)
        if m.group(1) != b"to continue":
            return
        caller.send(enter)


def log_off(caller):
    caller.send("O")
    caller.answer(r"Leave Tarnwick BBS\? \[y/N\]: ", "Y")
    caller.expect("Tarnwick BBS")  # the goodbye screen's name, then the line drops


def long_subnegotiations(port):
    caller = answered(port, TelnetCaller)
    log_on(caller, "\r")
    # Raw bytes: the caller's own sending would double the IACs.
    caller.sock.sendall(bytes([IAC, SB, NAWS]) + b"\0" * 520 + b"OY" + bytes([IAC, SE]))
    caller.sock.sendall(bytes([IAC, SB, TTYPE, 0]) + b"x" * 10240 + bytes([IAC, SE]))
    caller.send("?")
    caller.expect(MAIN_MENU)
    if b"Leave Tarnwick BBS" in caller.text:
        fail("a subnegotiation's tail reached the board as keys: %r" % caller.text[-400:])
    log_off(caller)
    caller.close()


def ssh_without_terminal(port, known_hosts):
    caller = answered(port, lambda p: SshCaller(p, known_hosts, terminal=False))
    log_on(caller, "\n")
    # CR LF is one RETURN: after "O" it is the question's answer (no), and nothing more.
    caller.send("O")
    caller.answer(r"Leave Tarnwick BBS\? \[y/N\]: ", "\r\n")
    caller.expect(MAIN_MENU)
    time.sleep(1.0)
    caller.send("?")
    caller.expect(MAIN_MENU)
    # A second RETURN would have asked the main menu's prompt again before the help.
    answered_no = caller.text[caller.text.rfind(b"Leave Tarnwick BBS"):]
    if answered_no[:answered_no.find(b"?/Help")].count(b"<Main menu><?/Hlp>: ") != 1:
        fail("CR LF from ssh -T counted twice: %r" % answered_no[:200])
    log_off(caller)
    status = caller.exit_status()
    if status != 0:
        fail("ssh -T ended with %s after logging off: %s" % (status, caller.said()))
    caller.close()



def unwired_modem_refused(binary, board, env):
    config = os.path.join(board, "TWBBS", "CONFIG.@SC")
    good = read(config)
    write(config, good.replace(b"\r\n1\r\n", b"\r\n2\r\n", 1))
    try:
        done = subprocess.run([binary, "run", board, "--headless", "--com1",
                               "telnet:127.0.0.1:%d" % free_port()], env=env,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("a board with its modem on an unwired COM2 kept running")
    finally:
        write(config, good)
    stderr = done.stderr.decode(errors="replace")
    if done.returncode != 2 or "no line is wired to COM2" not in stderr:
        fail("modem on COM2, line on COM1: status %d, %r" % (done.returncode, stderr))


class Console(TmuxPane):
    """The board's console in a tmux session of its own, with a plain shell for D."""

    def __init__(self, binary, board, env, line):
        command = "env SHELL=/bin/sh PS1='$ ' %s run %s --com1 %s" % (binary, board, line)
        super().__init__("tw-line-%d" % os.getpid(), command, env, COLUMNS, ROWS)

    def wait_for(self, text, extra=""):
        deadline = time.monotonic() + TIMEOUT
        while text not in self.screen():
            if time.monotonic() > deadline:
                fail("the console never showed %r:\n%s%s" % (text, self.screen(), extra))
            time.sleep(0.1)


def fingerprint_of(board):
    listed = subprocess.run(["ssh-keygen", "-lf", os.path.join(board, "ssh_host_ed25519_key.pub")],
                            capture_output=True, text=True, check=True).stdout
    return next(word for word in listed.split() if word.startswith("SHA256:"))


def key_shown_whole(console, board):
    key = fingerprint_of(board)
    console.typed(" ")
    console.wait_for("SSH host key " + key)
    screen = console.screen()
    start = screen.find("SHA256:")
    while start >= 0:
        if screen[start:start + len(key)] != key:
            fail("a part of the fingerprint is shown:\n" + screen)
        start = screen.find("SHA256:", start + 1)
    console.typed(" ")


def ringing_during_local_logon(console, port):
    console.typed("t")
    console.wait_for("Take phone off the hook? [y/N]")
    console.typed("n")
    deadline = time.monotonic() + TIMEOUT
    while "<Main menu><?/Hlp>:" not in console.screen():
        if time.monotonic() > deadline:
            fail("the sysop's local logon never reached the main menu:\n" + console.screen())
        if "to continue .." in console.screen():
            console.typed("\r")  # once more where the pause stays on the screen: harmless
        time.sleep(1.0)
    caller = TelnetCaller(port)
    caller.answer("Press ESC twice or RETURN", "\r")
    caller.expect("RINGING\r\n", timeout=HayesRing.INDICATOR + 5)
    console.wait_for("COM1 ringing for 127.0.0.1", repr(caller.text))
    caller.expect("RINGING\r\n", timeout=HayesRing.PERIOD + 5)  # and at the next ring
    caller.close()
    console.wait_for("COM1 idle on telnet")
    console.typed("O")
    console.wait_for("Leave Tarnwick BBS? [y/N]")
    console.typed("y")
    console.wait_for("Modem - COM1: [SPACE] = commands")


def dos_shell_says_how_to_come_back(console):
    console.typed("d")
    deadline = time.monotonic() + TIMEOUT
    prompt = []
    while not prompt:  # the shell's prompt, its blank cut off by tmux
        if time.monotonic() > deadline:
            fail("the shell never showed its prompt:\n" + console.screen())
        time.sleep(0.1)
        lines = console.screen().rstrip().split("\n")
        prompt = [n for n, line in enumerate(lines) if line.rstrip() == "$"]
    said = [n for n, line in enumerate(lines)
            if line.startswith("Type   EXIT") and line.endswith("to return to Tarnwick BBS.")]
    if not said or not prompt or said[-1] > prompt[-1]:
        fail("the shell started without saying how to come back:\n" + "\n".join(lines))
    console.typed("EXIT\r")
    console.wait_for("Modem - COM1: [SPACE] = commands")


def at_the_console(binary, board, env):
    telnet_port, ssh_port = free_port(), free_port()
    console = Console(binary, board, env,
                      "telnet:127.0.0.1:%d,ssh:127.0.0.1:%d" % (telnet_port, ssh_port))
    try:
        console.wait_for("Modem - COM1: [SPACE] = commands")
        console.wait_for("idle on telnet")
        key_shown_whole(console, board)
        ringing_during_local_logon(console, telnet_port)
        dos_shell_says_how_to_come_back(console)
        console.typed("q")
    finally:
        console.close()


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    host_key_ignored()
    with tempfile.TemporaryDirectory(prefix="tw-line-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, env,
                   [sysop_record(), account_record(b"JANE CALLER", b"WORDS", 20)])
        unwired_modem_refused(binary, board, env)

        telnet_port, ssh_port = free_port(), free_port()
        errors_path = os.path.join(tmp, "errors")
        with open(errors_path, "wb") as errors:
            tarnwick = subprocess.Popen(
                [binary, "run", board, "--headless", "--com1",
                 "telnet:127.0.0.1:%d,ssh:127.0.0.1:%d" % (telnet_port, ssh_port)],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            long_subnegotiations(telnet_port)
            known_hosts = os.path.join(tmp, "known_hosts")
            deadline = time.monotonic() + TIMEOUT
            public = os.path.join(board, "ssh_host_ed25519_key.pub")
            while not os.path.exists(public) and time.monotonic() < deadline:
                time.sleep(0.1)
            with open(known_hosts, "w") as f:
                f.write("[127.0.0.1]:%d %s" % (ssh_port, read(public).decode()))
            ssh_without_terminal(ssh_port, known_hosts)
        finally:
            tarnwick.terminate()
            tarnwick.wait(timeout=30)
        at_the_console(binary, board, dict(env, TERM="screen-256color"))
    print("PASS")


if __name__ == "__main__":
    main()
