#!/usr/bin/python3
"""Idle CPU of the real board: `tarnwick run --headless` on a new board (with its sysop account,
so it starts at the wait screen) with telnet and SSH on its line is left alone for a while at
the wait screen, with a client that connects and says nothing sitting at the arrival gate, with
an SSH handshake stopped halfway, then at "Can you see ANSI graphics?" and at "Enter name/#: "
during a telnet call from loopback, at "Enter name/#: " during an SSH call (Debian's ssh
with -tt), with a page request's connection kept open on the web side, and at "Can you see ANSI
graphics?" during a call from Debian's chromium (headless) on the board's page. For each
place the CPU time the process used (utime + stime from /proc/PID/stat, in clock ticks) over
the same span is printed; an idle board uses none.

Usage: idle_cpu.py [PATH_TO_TARNWICK] [--seconds N]   (default: build/rel-bench/bin/tarnwick,
10 seconds at each place)"""

import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from board_setup import free_port, init_board  # noqa: E402
from browser import Browser, find_chromium  # noqa: E402
from caller_line import SshCaller, answered  # noqa: E402

TIMEOUT = 30.0


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime: fields 14 and 15


def connect(port):
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        except OSError:
            if time.monotonic() > deadline:
                sys.exit("the board never listened on port %d" % port)
            time.sleep(0.1)


def read_until(sock, got, text):
    deadline = time.monotonic() + TIMEOUT
    while text not in got:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([sock], [], [], left)[0]:
            sys.exit("never received %r; got %r" % (text, got[-400:]))
        data = sock.recv(65536)
        if not data:
            sys.exit("the board closed the call; got %r" % got[-400:])
        got += data
    return got


def measure(pid, place, seconds):
    before = cpu_ticks(pid)
    time.sleep(seconds)
    used = cpu_ticks(pid) - before
    print("%-34s %3d ticks in %d s (%d ticks a second)" %
          (place, used, seconds, os.sysconf("SC_CLK_TCK")))
    return used


def main():
    args = [a for a in sys.argv[1:]]
    seconds = 10
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = int(args[i + 1])
        del args[i:i + 2]
    binary = os.path.abspath(args[0] if args else "build/rel-bench/bin/tarnwick")
    if not os.access(binary, os.X_OK):
        sys.exit("no tarnwick at " + binary)
    with tempfile.TemporaryDirectory(prefix="tw-idle-") as tmp:
        board = os.path.join(tmp, "board")
        init_board(binary, board, dict(os.environ))
        port, ssh_port, web_port = free_port(), free_port(), free_port()
        log = open(os.path.join(tmp, "log"), "wb")
        line = "telnet:127.0.0.1:%d,ssh:127.0.0.1:%d,ws:127.0.0.1:%d" % (port, ssh_port, web_port)
        proc = subprocess.Popen([binary, "run", board, "--com1", line, "--headless"],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            probe = connect(port)  # the line listens; the caller is turned away by the gate's
            probe.close()          # timeout or left at its prompt, and is let go here
            time.sleep(5)          # the wait screen's start: the modem is initialised
            total = measure(proc.pid, "wait screen", seconds)

            # A client that connects and says nothing (no telnet negotiation, no key) sits at
            # the arrival gate until its time-out.
            silent = connect(port)
            read_until(silent, b"", b"RETURN")
            total += measure(proc.pid, "wait screen, a silent client", seconds)
            silent.close()

            # An SSH client that greets and then stops in the middle of the handshake.
            half = connect(ssh_port)
            half.sendall(b"SSH-2.0-idle\r\n")
            read_until(half, b"", b"SSH-2.0-")
            total += measure(proc.pid, "wait screen, a half SSH handshake", seconds)
            half.close()

            caller = connect(port)
            got = read_until(caller, b"", b"RETURN")
            caller.sendall(b"\xff\xfc\x18\r")  # WONT TERMINAL-TYPE, RETURN at the gate
            got = read_until(caller, got, b"Can you see ANSI graphics?")
            time.sleep(0.5)
            total += measure(proc.pid, "call, at the ANSI question", seconds)
            caller.sendall(b"n")
            got = read_until(caller, got, b"Enter name/#: ")
            time.sleep(0.5)
            total += measure(proc.pid, "call, at the logon prompt", seconds)
            caller.close()

            known_hosts = os.path.join(tmp, "known_hosts")
            with open(known_hosts, "w") as f:
                with open(os.path.join(board, "ssh_host_ed25519_key.pub")) as key:
                    f.write("[127.0.0.1]:%d %s" % (ssh_port, key.read()))
            # Once the board is back at the wait screen after the telnet call.
            ssh = answered(ssh_port, lambda p: SshCaller(p, known_hosts), TIMEOUT)
            ssh.send("\r")
            ssh.answer("Can you see ANSI graphics?", "n")
            ssh.expect("Enter name/#: ")
            time.sleep(0.5)
            total += measure(proc.pid, "SSH call, at the logon prompt", seconds)
            ssh.close()

            # A page request answered, its connection kept open (HTTP keep-alive).
            page = connect(web_port)
            page.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
            read_until(page, b"", b"</html>")
            total += measure(proc.pid, "web side, a page connection kept", seconds)
            page.close()

            if find_chromium():
                browser = Browser()
                try:
                    browser.open("http://127.0.0.1:%d/" % web_port)
                    browser.wait_for("document.querySelector('.xterm') !== null")
                    deadline = time.monotonic() + TIMEOUT
                    while True:  # the board may still be ending the SSH call
                        browser.evaluate("tarnwick.connect()")
                        try:
                            browser.wait_for("tarnwick.screenRows().join('').includes('RETURN')",
                                             10)
                            break
                        except AssertionError:
                            browser.wait_for("!tarnwick.connected()", 30)
                            if time.monotonic() > deadline:
                                raise
                    browser.press("Escape")
                    browser.press("Escape")
                    browser.wait_for("tarnwick.screenRows().join('').includes('ANSI graphics?')")
                    time.sleep(0.5)
                    total += measure(proc.pid, "browser call, at the ANSI question", seconds)
                finally:
                    browser.close()
            else:
                print("(no chromium: the browser call is left out)")
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    print("idle: %s" % ("no measurable CPU" if total == 0 else "%d ticks in all" % total))


if __name__ == "__main__":
    main()
