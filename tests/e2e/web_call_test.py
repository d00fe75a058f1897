#!/usr/bin/python3
"""Web callers, end to end: the real tarnwick with telnet and web on its line. The page is served
with the board's name as its title, and nothing outside it is; a caller over the page's WebSocket
logs on and reaches the main menu while a telnet caller hears the busy text; choosing a download
the web caller reads that the web terminal cannot send or receive files, and the call goes on;
the caller logs off and the board closes the WebSocket; the next web caller is answered by the
board's next run on the same line.

Usage: web_call_test.py [PATH_TO_TARNWICK]"""

import os
import socket
import subprocess
import tempfile
import time

from board_setup import find_binary, free_port, read
from caller_line import TelnetCaller, answered
from transfer_test import fail, log_on, set_up
from web_caller import WebCaller

BUSY = b"The line is busy. Please call again later."
REFUSED = b"The web terminal cannot send or receive files."


def get(port, path):
    """The status line and body of one GET."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        sock.sendall(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    return head.split(b"\r\n")[0], body


def page_served(port, board_name):
    deadline = time.monotonic() + 30
    while True:
        try:
            status, body = get(port, "/")
            break
        except OSError:
            if time.monotonic() > deadline:
                fail("nothing listens on the web port")
            time.sleep(0.2)
    if not status.startswith(b"HTTP/1.1 200"):
        fail("GET / answered %r" % status)
    if b"<title>" + board_name + b"</title>" not in body:
        fail("the page's title is not the board's name %r: %r" % (board_name, body[:300]))
    for path in ("/xterm.js", "/tarnwick.js", "/DejaVuSansMono.ttf"):
        status, body = get(port, path)
        if not status.startswith(b"HTTP/1.1 200") or not body:
            fail("GET %s answered %r" % (path, status))
    for path in ("/../tarnwick.conf", "/%2e%2e/tarnwick.conf", "/TWBBS/CONFIG.@SC", "/web/"):
        status, body = get(port, path)
        if status.startswith(b"HTTP/1.1 200") or b"com1" in body:
            fail("GET %s answered %r" % (path, status))


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="xterm")
    with tempfile.TemporaryDirectory() as work:
        board = os.path.join(work, "board")
        twbbs, _ = set_up(board, env, binary)
        board_name = read(os.path.join(twbbs, "CONFIG.@SC")).split(b'"')[1].strip()
        port, web = free_port(), free_port()
        errors = open(os.path.join(work, "errors"), "wb")
        run = subprocess.Popen([binary, "run", board, "--headless", "--com1",
                                "telnet:127.0.0.1:%d,ws:127.0.0.1:%d" % (port, web)],
                               env=env, stderr=errors)
        try:
            page_served(web, board_name)
            caller = log_on(web, WebCaller)

            busy = TelnetCaller(port)
            busy.expect(BUSY)
            busy.close()

            caller.send("T")
            caller.expect("<File transfers><\\?/Hlp>: ")
            caller.send("D")
            caller.answer(r"of the file\(s\)\.", "tarnwick.zip\r")
            caller.answer("Download: ", "D")
            caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
            caller.expect(REFUSED)
            caller.expect("Transfer aborted.")  # as after Q at the menu, and the call goes on
            caller.answer("Download: ", "Q")
            caller.expect("<File transfers><\\?/Hlp>: ")
            if b"Beginning transfer now" in caller.text:
                fail("a protocol ran for the web caller")
            caller.send("Q")
            caller.answer(r"<Main menu><\?/Hlp>: ", "O")
            caller.answer(r"Leave Tarnwick BBS\? \[y/N\]: ", "Y")
            deadline = time.monotonic() + 30
            while not caller.closed and caller._pump(0.5):
                if time.monotonic() > deadline:
                    fail("the board never closed the web caller's WebSocket")
            caller.close()

            # The line outlives the run that ended with the call: the next one answers.
            again = answered(web, WebCaller)
            again.close()
        finally:
            run.terminate()
            run.wait(timeout=30)
            errors.close()
    print("web call: OK")


if __name__ == "__main__":
    main()
