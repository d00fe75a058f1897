#!/usr/bin/python3
"""SSH callers, end to end: the real tarnwick with telnet and SSH on its line, and Debian's ssh
client. The first start makes the host key (the board's user's alone) and prints its
fingerprint, the one ssh-keygen finds in the public key beside it; a caller whose known_hosts
holds that public key logs on with `ssh -tt` and no password and reaches the main menu; a second
ssh caller hears the busy text; two hundred connections at once (garbage, a greeting and no
more, nothing at all) leave the call alone and leave no descriptor open in the board once they
have gone; the caller downloads the welcome archive with ZMODEM and uploads a file of every
byte value (both arrive intact), logs off, and ssh ends with status 0. A command
(`ssh host id`) is refused.

Usage: ssh_call_test.py [PATH_TO_TARNWICK]"""

import os
import random
import select
import socket
import stat
import subprocess
import tempfile
import time

from board_setup import find_binary, free_port, read
from caller_line import SshCaller
from transfer_test import download, fail, log_on, received, set_up, upload

BUSY = b"The line is busy. Please call again later."


def fingerprint_printed(errors_path):
    """The fingerprint tarnwick run printed, once it has."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for line in read(errors_path).decode(errors="replace").splitlines():
            if "SSH host key fingerprint " in line:
                return line.split("SSH host key fingerprint ")[1].strip()
        time.sleep(0.1)
    fail("tarnwick run printed no fingerprint: %r" % read(errors_path))


def check_host_key(board, printed):
    key = os.path.join(board, "ssh_host_ed25519_key")
    mode = stat.S_IMODE(os.stat(key).st_mode)
    if mode != 0o600:
        fail("the host key's mode is %o, not 600" % mode)
    listed = subprocess.run(["ssh-keygen", "-lf", key + ".pub"], capture_output=True, text=True)
    if printed not in listed.stdout:
        fail("ssh-keygen finds %r in the public key, tarnwick printed %s" % (listed.stdout, printed))


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def flood(port, count=200):
    """Connections all at once: garbage, a greeting and no more, or nothing at all. The
    listener's queue is short, so some connect only when the kernel tries again."""
    sockets = []
    for _ in range(count):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        sockets.append(s)
    waiting = {s: (b"GET / HTTP/1.0\r\n\r\n", b"SSH-2.0-flood\r\n", b"")[i % 3]
               for i, s in enumerate(sockets)}
    deadline = time.monotonic() + 5
    while waiting and time.monotonic() < deadline:
        _, writable, _ = select.select([], list(waiting), [], 0.2)
        for s in writable:
            data = waiting.pop(s)
            try:
                if data:
                    s.send(data)
            except OSError:
                pass
    return sockets


def settled(what, seconds):
    """What `what()` says once it says the same twice in a row, half a second apart."""
    deadline = time.monotonic() + seconds
    last = what()
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = what()
        if now == last:
            return now
        last = now
    return last


def run_calls(board, pid, port, known_hosts, home):
    files = os.path.join(board, "TWBBS", "FILES")
    caller = log_on(port, lambda p: SshCaller(p, known_hosts))

    # A second caller while the line is in use hears the busy text, and ssh ends.
    late = SshCaller(port, known_hosts, user="late")
    late.expect(BUSY)
    status = late.exit_status()
    if status != 0:
        fail("the busy caller's ssh ended with %s: %s" % (status, late.said()))
    late.close()

    # The flood: the call goes on, and once the connections have gone, so have their
    # descriptors.
    before = settled(lambda: descriptors(pid), 10)  # the busy caller's socket may still close
    sockets = flood(port)
    caller.send("?")
    caller.expect(r"<Main menu><\?/Hlp>: ")
    for s in sockets:
        s.close()
    deadline = time.monotonic() + 10
    while descriptors(pid) > before and time.monotonic() < deadline:
        time.sleep(0.2)
    after = descriptors(pid)
    if after > before:
        fail("the board had %d descriptors open before the flood and %d after" % (before, after))

    caller.send("T")
    caller.expect("<File transfers><\\?/Hlp>: ")
    download(caller, "tarnwick.zip", "Z", ["rz", "-b"], home)
    if received(home, "tarnwick.zip") != read(os.path.join(files, "TARNWICK.ZIP")):
        fail("the ZMODEM download over SSH differs from the board's file")

    mine = bytes(range(256)) * 64 + bytes(random.Random(7).getrandbits(8) for _ in range(30000))
    with open(os.path.join(home, "bytes.bin"), "wb") as f:
        f.write(mine)
    status = upload(caller, "bytes.zip", ["sz", "-b", "bytes.bin"], home)
    if status != 0:
        fail("the caller's sz ended with %s" % status)
    caller.expect("Your file was received!")
    caller.expect("<File transfers><\\?/Hlp>: ")
    if read(os.path.join(files, "BYTES.ZIP")) != mine:
        fail("the ZMODEM upload over SSH differs from the caller's file")

    caller.send("Q")
    caller.answer(r"<Main menu><\?/Hlp>: ", "O")
    caller.answer(r"Leave Tarnwick BBS\? \[y/N\]: ", "Y")
    status = caller.exit_status()
    if status != 0:
        fail("the caller's ssh ended with %s after logging off: %s" % (status, caller.said()))
    caller.close()

    # A command instead of a terminal is refused.
    command = SshCaller(port, known_hosts, command="id")
    status = command.exit_status()
    if status == 0 or b"uid=" in command.text:
        fail("ssh ran a command: status %s, %r" % (status, command.text))
    command.close()


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-ssh-") as tmp:
        board = os.path.join(tmp, "board")
        set_up(board, env, binary)
        home = os.path.join(tmp, "caller")
        os.makedirs(home)
        telnet_port, ssh_port = free_port(), free_port()
        errors_path = os.path.join(tmp, "errors")
        with open(errors_path, "wb") as errors:
            tarnwick = subprocess.Popen(
                [binary, "run", board, "--headless", "--com1",
                 "telnet:127.0.0.1:%d,ssh:127.0.0.1:%d" % (telnet_port, ssh_port)],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            check_host_key(board, fingerprint_printed(errors_path))
            known_hosts = os.path.join(tmp, "known_hosts")
            with open(known_hosts, "w") as f:
                public = read(os.path.join(board, "ssh_host_ed25519_key.pub")).decode()
                f.write("[127.0.0.1]:%d %s" % (ssh_port, public))
            run_calls(board, tarnwick.pid, ssh_port, known_hosts, home)
        finally:
            tarnwick.terminate()
            tarnwick.wait(timeout=30)
    print("PASS")


if __name__ == "__main__":
    main()
