"""A web caller for the end-to-end tests: the board's page asks for the call over a WebSocket,
and this is that WebSocket with nothing of a browser around it (a plain socket, frames built and
read here, so a test can also send what no browser would). What the board sends arrives as
UTF-8; `text` holds it as code page 437 bytes, as a telnet caller's does."""

import base64
import hashlib
import os
import select
import socket
import struct

from caller_line import LineCaller

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TEXT, BINARY, CLOSE, PING, PONG, CONTINUATION = 1, 2, 8, 9, 10, 0


def frame(opcode, payload, final=True, masked=True):
    """One WebSocket frame as a client sends it (masked unless told not to)."""
    head = bytes([(0x80 if final else 0) | opcode])
    mask_bit = 0x80 if masked else 0
    n = len(payload)
    if n < 126:
        head += bytes([mask_bit | n])
    elif n < 65536:
        head += bytes([mask_bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([mask_bit | 127]) + struct.pack(">Q", n)
    if not masked:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


def upgrade_request(path="/call", key=None, version="13", extra=""):
    key = key if key is not None else base64.b64encode(os.urandom(16)).decode()
    return ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: %s\r\n%s\r\n" %
            (path, key, version, extra)).encode()


def read_response_head(sock, timeout=10.0):
    """The HTTP response's head (status line and headers), or what came before the socket
    closed."""
    data = b""
    sock.settimeout(timeout)
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            break
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    return head, rest


def open_call(port, extra="", timeout=10.0):
    """A socket whose WebSocket to the call is open, and what came after the 101 answer."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(upgrade_request(key=key, extra=extra))
    head, rest = read_response_head(sock, timeout)
    accept = base64.b64encode(hashlib.sha1(key.encode() + GUID).digest())
    if not head.startswith(b"HTTP/1.1 101") or accept not in head:
        raise AssertionError("no WebSocket: %r" % head)
    return sock, rest


class FrameReader:
    """Takes the bytes of the server's frames and gives (opcode, payload) of whole frames."""

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data
        frames = []
        while len(self.buffer) >= 2:
            b0, b1 = self.buffer[0], self.buffer[1]
            n, at = b1 & 0x7F, 2
            if n == 126:
                if len(self.buffer) < 4:
                    break
                n, at = struct.unpack(">H", self.buffer[2:4])[0], 4
            elif n == 127:
                if len(self.buffer) < 10:
                    break
                n, at = struct.unpack(">Q", self.buffer[2:10])[0], 10
            if len(self.buffer) < at + n:
                break
            frames.append((b0 & 0x0F, self.buffer[at:at + n]))
            self.buffer = self.buffer[at + n:]
        return frames


def cp437_of(text):
    """UTF-8 text from the board back to its code page 437 bytes (ASCII as it is)."""
    out = bytearray()
    for ch in text:
        if ord(ch) < 128:
            out.append(ord(ch))
        else:
            try:
                out += ch.encode("cp437")
            except UnicodeEncodeError:
                out.append(ord("?"))
    return bytes(out)


class WebCaller(LineCaller):
    """A caller over the web side's WebSocket: types in masked binary frames (or text ones),
    reads the board's binary frames. `closed` is set once the board's close frame came."""

    def __init__(self, port, timeout=30.0, extra=""):
        sock, rest = open_call(port, extra=extra)
        super().__init__(sock, timeout)
        self.reader = FrameReader()
        self.utf8 = b""
        self.closed = False
        self.pongs = 0
        if rest:
            self._take(rest)

    def _take(self, data):
        for opcode, payload in self.reader.feed(data):
            if opcode in (TEXT, BINARY, CONTINUATION):
                self.utf8 += payload
                text = self.utf8.decode("utf-8", errors="ignore")
                # Keep an incomplete character for the next frame.
                tail = len(self.utf8) - len(text.encode("utf-8"))
                self.utf8 = self.utf8[len(self.utf8) - tail:] if tail else b""
                self.text += cp437_of(text)
            elif opcode == CLOSE:
                self.closed = True
            elif opcode == PONG:
                self.pongs += 1

    def _pump(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        try:
            data = self.sock.recv(65536)
        except OSError:
            return False
        if not data:
            return False
        self._take(data)
        return not self.closed

    def send(self, text, opcode=BINARY):
        data = text.encode("cp437") if isinstance(text, str) else text
        self.sock.sendall(frame(opcode, data.decode("cp437").encode("utf-8")))

    def send_frame(self, data):
        self.sock.sendall(data)
