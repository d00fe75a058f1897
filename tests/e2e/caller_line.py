"""A telnet caller for the end-to-end tests that can hand its connection to a real transfer
program: the caller's side of the line, with telnet's IAC escaping done both ways, so rz and sz
on this side talk to the board's sz and rz through the board's own telnet modem."""

import os
import re
import select
import socket
import subprocess
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA = 0, 1, 3


class TelnetCaller:
    def __init__(self, port, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port))
                break
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.timeout = timeout
        self.text = b""  # everything the board showed, telnet commands removed
        self.seen = 0    # how far expect() has read
        self._state = 0
        self._command = 0

    # --- telnet ---
    def _answer(self, command, option):
        if command == WILL:
            reply = DO if option in (BINARY, ECHO, SGA) else DONT
        elif command == DO:
            reply = WILL if option in (BINARY, SGA) else WONT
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
                    self._state = 3
                else:
                    self._state = 0
            elif self._state == 2:
                self._answer(self._command, b)
                self._state = 0
            elif self._state == 3:
                if b == IAC:
                    self._state = 4
            elif self._state == 4:
                self._state = 0 if b == SE else 3
        return bytes(out)

    def send(self, text):
        data = text.encode("latin-1") if isinstance(text, str) else text
        self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))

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
                        ours.sendall(payload)
                if ours in ready:
                    data = ours.recv(65536)
                    if not data:
                        break
                    passed += len(data)
                    self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))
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
                self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))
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
