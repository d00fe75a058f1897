"""Callers for the end-to-end tests. Those that can hand their connection to a real transfer
program hold the caller's side of the line, so rz and sz on this side talk to the board's sz and
rz through the board's own modem: a telnet caller does telnet's IAC escaping both ways; an SSH
caller is Debian's ssh client, whose standard input and output are the caller's side. A caller
at a terminal is Debian's telnet client in a pseudo-terminal (pexpect)."""

import os
import re
import select
import socket
import subprocess
import tempfile
import time

import pexpect

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, TTYPE = 0, 1, 3, 24
TTYPE_IS, TTYPE_SEND = 0, 1


class LineCaller:
    """What every caller does with the bytes of its connection (self.sock): wait for the board's
    texts, type, and lend the connection to a transfer program. A protocol's caller decodes what
    arrives (_decode) and encodes what goes (_encode)."""

    def __init__(self, sock, timeout):
        self.sock = sock
        self.timeout = timeout
        self.text = b""  # everything the board showed, the protocol's own bytes removed
        self.seen = 0    # how far expect() has read

    def _decode(self, data):
        return data

    def _encode(self, data):
        return data

    def send(self, text):
        data = text.encode("latin-1") if isinstance(text, str) else text
        self.sock.sendall(self._encode(data))

    def _pump(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        data = self.sock.recv(65536)
        if not data:
            return False
        self.text += self._decode(data)
        return True

    def expect(self, pattern, timeout=None):
        """Waits until the regular expression (bytes or str) matches after the last match."""
        if isinstance(pattern, str):
            pattern = pattern.encode("latin-1")
        regex = re.compile(pattern)
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            m = regex.search(self.text, self.seen)
            if m:
                self.seen = m.end()
                return m
            if time.monotonic() > deadline:
                raise AssertionError("never saw %r; last received: %r" %
                                     (pattern, self.text[-600:]))
            if not self._pump(0.2):
                m = regex.search(self.text, self.seen)
                if m:
                    self.seen = m.end()
                    return m
                raise AssertionError("the board hung up before %r; last received: %r" %
                                     (pattern, self.text[-600:]))

    def answer(self, pattern, keys):
        self.expect(pattern)
        self.send(keys)

    # --- a transfer program on the line ---
    def run(self, argv, cwd, cut_after=None, timeout=120.0):
        """Runs a transfer program with the line as its standard input and output (its error
        stream goes nowhere). With cut_after, the line is cut (the caller hangs up) once that
        many bytes have passed. Returns the program's exit status."""
        ours, theirs = socket.socketpair()
        child = subprocess.Popen(argv, cwd=cwd, stdin=theirs, stdout=theirs,
                                 stderr=subprocess.DEVNULL)
        theirs.close()
        passed = 0
        deadline = time.monotonic() + timeout
        try:
            while child.poll() is None and time.monotonic() < deadline:
                ready, _, _ = select.select([self.sock, ours], [], [], 0.2)
                if self.sock in ready:
                    data = self.sock.recv(65536)
                    if not data:
                        break
                    passed += len(data)
                    payload = self._decode(data)
                    if payload:
                        try:
                            ours.sendall(payload)
                        except (BrokenPipeError, ConnectionResetError):
                            break  # the program has ended: its exit status says how
                if ours in ready:
                    data = ours.recv(65536)
                    if not data:
                        break
                    passed += len(data)
                    self.sock.sendall(self._encode(data))
                if cut_after is not None and passed >= cut_after:
                    self.sock.close()
                    child.kill()
                    child.wait()
                    return None
            # What the program said last still goes to the board.
            for _ in range(20):
                ready, _, _ = select.select([ours], [], [], 0.05)
                if not ready:
                    break
                data = ours.recv(65536)
                if not data:
                    break
                self.sock.sendall(self._encode(data))
            try:
                return child.wait(timeout=max(1.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                child.kill()
                return child.wait()
        finally:
            ours.close()
            self.seen = len(self.text)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class TelnetCaller(LineCaller):
    """A telnet caller on a plain socket. With terminal_type it agrees to TERMINAL-TYPE and names
    that type; without, it refuses the option."""

    def __init__(self, port, timeout=30.0, terminal_type=None):
        deadline = time.monotonic() + timeout
        while True:
            try:
                sock = socket.create_connection(("127.0.0.1", port))
                break
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        super().__init__(sock, timeout)
        self._state = 0
        self._command = 0
        self._terminal_type = terminal_type
        self._sb = bytearray()

    # --- telnet ---
    def _answer(self, command, option):
        if command == WILL:
            reply = DO if option in (BINARY, ECHO, SGA) else DONT
        elif command == DO:
            agreed = (BINARY, SGA, TTYPE) if self._terminal_type else (BINARY, SGA)
            reply = WILL if option in agreed else WONT
        else:
            return
        self.sock.sendall(bytes([IAC, reply, option]))

    def _decode(self, data):
        """The data bytes of what arrived; answers negotiations on the way."""
        out = bytearray()
        for b in data:
            if self._state == 0:
                if b == IAC:
                    self._state = 1
                else:
                    out.append(b)
            elif self._state == 1:
                if b == IAC:
                    out.append(IAC)
                    self._state = 0
                elif b in (WILL, WONT, DO, DONT):
                    self._command = b
                    self._state = 2
                elif b == SB:
                    self._sb = bytearray()
                    self._state = 3
                else:
                    self._state = 0
            elif self._state == 2:
                self._answer(self._command, b)
                self._state = 0
            elif self._state == 3:
                if b == IAC:
                    self._state = 4
                else:
                    self._sb.append(b)
            elif self._state == 4:
                if b == SE:
                    self._state = 0
                    if self._terminal_type and bytes(self._sb[:2]) == bytes([TTYPE, TTYPE_SEND]):
                        self.sock.sendall(bytes([IAC, SB, TTYPE, TTYPE_IS]) +
                                          self._terminal_type.encode() + bytes([IAC, SE]))
                else:
                    self._state = 3
        return bytes(out)

    def _encode(self, data):
        return data.replace(b"\xff", b"\xff\xff")


class SshCaller(LineCaller):
    """Debian's ssh client calling with -tt (a terminal requested, as a person's ssh would; with
    terminal=False, -T: none, as `ssh -T` asks), checking the board's host key against
    `known_hosts` and offering nothing to log in with: the board asks for no password. Its
    standard input and output are this side's socket; what it says itself (its own errors) is
    kept in `errors`."""

    def __init__(self, port, known_hosts, user="caller", command=None, terminal=True,
                 timeout=30.0):
        ours, theirs = socket.socketpair()
        self.errors = tempfile.TemporaryFile()
        argv = ["ssh", "-tt" if terminal else "-T", "-e", "none", "-F", "/dev/null", "-p", str(port),
                "-o", "UserKnownHostsFile=" + known_hosts, "-o", "StrictHostKeyChecking=yes",
                "-o", "BatchMode=yes", "-o", "PubkeyAuthentication=no",
                "-o", "PasswordAuthentication=no", "-o", "KbdInteractiveAuthentication=no",
                user + "@127.0.0.1"]
        if command:
            argv.append(command)
        self.process = subprocess.Popen(argv, stdin=theirs, stdout=theirs, stderr=self.errors,
                                        env=dict(os.environ, TERM="ansi"))
        theirs.close()
        super().__init__(ours, timeout)

    def exit_status(self, timeout=30.0):
        """Waits for ssh to end; its exit status."""
        return self.process.wait(timeout=timeout)

    def said(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def close(self):
        super().close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def answered(port, call=TelnetCaller, timeout=60.0):
    """A call the board answers; while it is still busy with the last one, call again. `call`
    makes a caller for the port (a telnet one, or another kind)."""
    deadline = time.monotonic() + timeout
    while True:
        caller = call(port)
        m = caller.expect("(Press ESC twice or RETURN|The line is busy)")
        if m.group(1) == b"Press ESC twice or RETURN":
            return caller
        caller.close()
        if time.monotonic() > deadline:
            raise AssertionError("the board stayed busy")
        time.sleep(0.5)


# --- Debian's telnet client at a terminal ---

# The main menu's prompt for a caller without ANSI, as a pattern.
MAIN_MENU = "<Main menu><\\?/Hlp>: "

def dial(port, env, busy_ok=False, timeout=30.0):
    """Debian's telnet client calling the board (a pexpect child), once the board answers with
    its arrival prompt. While nothing listens on the port yet it calls again; with busy_ok, so
    it does while the board is still busy with the call before."""
    answers = ["Press ESC twice or RETURN", "Unable to connect"]
    if busy_ok:
        answers += ["busy", pexpect.EOF]
    deadline = time.monotonic() + timeout
    while True:
        caller = pexpect.spawn("telnet", ["127.0.0.1", str(port)], env=env, timeout=timeout)
        if caller.expect(answers) == 0:
            return caller
        caller.terminate(force=True)
        if time.monotonic() > deadline:
            raise AssertionError("the board never answered on port %d" % port)
        time.sleep(0.2)


def to_name_prompt(caller):
    """From the arrival prompt past the ANSI question (no) to "Enter name/#: "."""
    caller.send("\r")
    caller.expect("Can you see ANSI graphics\\? \\[y/N\\]: ")
    caller.send("n")
    caller.expect("Enter name/#: ")
    return caller


def to_main_menu(caller, name, password):
    """A caller at the arrival prompt logged on without ANSI as `name`, past the pauses after the
    logon and without reading waiting mail, at the main menu."""
    caller.send("\r")
    caller.answer("ANSI graphics\\? \\[y/N\\]: ", "n")
    caller.answer("Enter name/#: ", name + "\r")
    caller.answer("Password: ", password + "\r")
    while True:
        m = caller.expect("(" + MAIN_MENU + "|to continue|Read your mail now\\?)")
        if m.group(1).startswith(b"<Main"):
            return caller
        caller.send("\r" if m.group(1) == b"to continue" else "n")


def logged_on(port, env, account, password, timeout=30.0):
    """Debian's telnet client logged on as `account` (its number or name), past the one pause
    after the logon, at the main menu."""
    caller = to_name_prompt(dial(port, env, timeout=timeout))
    caller.send(account + "\r")
    caller.expect("Password: ")
    caller.send(password + "\r")
    caller.expect("to continue")
    caller.send("\r")
    caller.expect(MAIN_MENU)
    return caller


# A new caller's answers at the name prompt, up to the password typed again: (pattern, keys)
# pairs, each pattern waited for before its keys go.
NEW_CALLER = [
    ("", "NEW\r"),
    ("complete REAL name", "NEW PERSON\r"),
    ("are you calling from\\?", "SPRINGFIELD, IL\r"),
    ("###-###-####", "555-555-1212\r"),
    ("Year=1969\\)", "09/11/69\r"),
    ("Do you want ANSI graphics\\? \\[y/N\\]: ", "n"),
    ("everything is OK: ", "y"),
    ("Max = 10 characters", "SECRET\r"),
    ("Is that correct\\?", "y"),
    ("for verification", "SECRET\r"),
]
