#!/usr/bin/python3
"""File transfers, end to end: the real tarnwick with the real sz and rz on both sides of a
telnet call. A caller downloads the welcome archive with ZMODEM and a priced file with
XMODEM-CRC, uploads a file with ZMODEM, has an upload fail while the caller's sz goes on sending
(whose bytes must not answer the next prompts), cuts an upload halfway by hanging up, then calls
again and downloads a batch of three files of which the second fails, and a third time for a
batch that logs the caller off by itself. The bytes received equal the bytes sent; the caller's
counters and points, the files' download counts and the directory's
records move only for what really arrived.

Usage: transfer_test.py [PATH_TO_TARNWICK]"""

import hashlib
import os
import random
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time

from board_setup import (FILE_RECORD, USER_RECORD, account_record, file_record, find_binary,
                         free_port, init_board, read, start_headless, sysop_record, write)
from caller_line import TelnetCaller, answered



def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def directory_files(twbbs):
    """The records of the first public directory's list (DIR.2): (name, download count)."""
    data = read(os.path.join(twbbs, "FILES", "DIR.2"))
    count = struct.unpack_from("<h", read(os.path.join(twbbs, "DATA", "DIRDATA.@SC")), 128 + 108)[0]
    out = []
    for k in range(count):
        r = data[k * FILE_RECORD:(k + 1) * FILE_RECORD]
        out.append((r[0:12].decode().strip(), struct.unpack_from("<h", r, 338)[0]))
    return out


def account(twbbs, number):
    data = read(os.path.join(twbbs, "DATA", "USERS.@SC"))[(number - 1) * USER_RECORD:]
    return {
        "upload_kbytes": struct.unpack_from("<i", data, 1460)[0],
        "uploads": struct.unpack_from("<h", data, 1464)[0],
        "download_kbytes": struct.unpack_from("<i", data, 1466)[0],
        "downloads": struct.unpack_from("<h", data, 1470)[0],
        "file_points": struct.unpack_from("<i", data, 1472)[0],
    }


def set_up(board, env, binary):
    # The caller pauses nowhere (page length 0).
    caller = account_record(b"JANE CALLER", b"WORDS", 20, file_points=100, last_call=b"Never")
    twbbs = init_board(binary, board, env, [sysop_record(), caller])
    # Four more files in the first public directory: one priced by size (120K at 50K a point:
    # 3 points) and three for the batch.
    rng = random.Random(12)
    contents = {"priced.bin": bytes(rng.getrandbits(8) for _ in range(120000)),
                "one.bin": bytes(rng.getrandbits(8) for _ in range(40000)),
                "two.bin": bytes(rng.getrandbits(8) for _ in range(30000)),
                "three.bin": bytes(rng.getrandbits(8) for _ in range(20000))}
    dir_list = os.path.join(twbbs, "FILES", "DIR.2")
    with open(dir_list, "ab") as f:
        for i, (name, data) in enumerate(contents.items()):
            with open(os.path.join(twbbs, "FILES", name.upper()), "wb") as out:
                out.write(data)
            f.write(file_record(name, "Test file " + name, 2 + i))
    dirdata = bytearray(read(os.path.join(twbbs, "DATA", "DIRDATA.@SC")))
    struct.pack_into("<h", dirdata, 128 + 108, 1 + len(contents))
    struct.pack_into("<i", dirdata, 128 + 124, 1 + len(contents))
    write(os.path.join(twbbs, "DATA", "DIRDATA.@SC"), dirdata)
    return twbbs, contents


def log_on(port, call=TelnetCaller):
    caller = answered(port, call)
    caller.send("\r")
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "n")
    caller.answer("Enter name/#: ", "JANE CALLER\r")
    caller.answer("Password: ", "WORDS\r")
    while True:
        m = caller.expect(rb"(to continue|<Main menu><\?/Hlp>: )")
        if m.group(1) != b"to continue":
            return caller
        caller.send("\r")


def download(caller, name, protocol, argv, cwd):
    caller.send("D")
    caller.answer(r"of the file\(s\)\.", name + "\r")
    caller.answer("Download: ", "D")
    caller.answer(r"Choose protocol: \[\?/List\]: ", protocol)
    caller.expect("Beginning transfer now")
    status = caller.run(argv, cwd)
    if status != 0:
        fail("the caller's %s ended with %s" % (argv[0], status))
    caller.expect("Download has been completed!")
    caller.expect("<File transfers><\\?/Hlp>: ")


def upload(caller, name, argv, cwd, cut_after=None):
    caller.send("U")
    caller.answer(r"FILENAME\.EXT, \(Q\)uit", name + "\r")
    caller.expect("None found!")
    caller.answer(r"short description of the file\.  Q/Quit", "A file of the caller's own\r")
    caller.answer(r"\[Y/n/s\]: ", "Y")
    caller.answer("Write more detailed description", "N")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    return caller.run(argv, cwd, cut_after=cut_after)


def upload_fails_while_sender_goes_on(caller, home):
    """An upload that the board's rz gives up halfway (the caller's side cancels it with CANs),
    while the caller's sz, which never hears of it, goes on sending: its bytes keep arriving
    after the board's transfer has ended."""
    caller.send("U")
    caller.answer(r"FILENAME\.EXT, \(Q\)uit", "fail.zip\r")
    caller.expect("None found!")
    caller.answer(r"short description of the file\.  Q/Quit", "An upload that fails\r")
    caller.answer(r"\[Y/n/s\]: ", "Y")
    caller.answer("Write more detailed description", "N")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    ours, theirs = socket.socketpair()
    sz = subprocess.Popen(["sz", "-b", "big.bin"], cwd=home, stdin=theirs, stdout=theirs,
                          stderr=subprocess.DEVNULL)
    theirs.close()
    passed = 0
    cancelled = False
    deadline = time.monotonic() + 60
    try:
        while not cancelled and time.monotonic() < deadline:
            ready, _, _ = select.select([caller.sock, ours], [], [], 0.2)
            if caller.sock in ready:
                data = caller.sock.recv(65536)
                if not data:
                    fail("the board hung up during the failing upload")
                passed += len(data)
                ours.sendall(caller._decode(data))
            if ours in ready:
                data = ours.recv(65536)
                if not data:
                    fail("the caller's sz ended before the upload was cut")
                passed += len(data)
                caller.sock.sendall(caller._encode(data))
            if passed >= 200000:
                caller.sock.sendall(b"\x18" * 8)  # ZMODEM's cancel: the board's rz gives up
                cancelled = True
        if not cancelled:
            fail("the failing upload never got going")
        # sz, deaf to the board from now on, sends on for five seconds.
        ours.setblocking(False)
        until = time.monotonic() + 5
        while time.monotonic() < until:
            try:
                data = ours.recv(1000)
            except BlockingIOError:
                data = b""
            if data:
                caller.sock.sendall(caller._encode(data))
            ready, _, _ = select.select([caller.sock], [], [], 0.2)
            if ready:
                data = caller.sock.recv(65536)
                if not data:
                    fail("the board hung up while the caller's sz sent on")
                caller.text += caller._decode(data)
    finally:
        sz.kill()
        sz.wait()
        ours.close()
    caller.expect("Transfer aborted!!")
    caller.expect("<File transfers><\\?/Hlp>: ")
    # Whatever the board says next would be its answer to sz's bytes taken for keys.
    deadline = time.monotonic() + 6
    while time.monotonic() < deadline:
        caller._pump(0.2)
    rest = caller.text[caller.seen:]
    if b"Log off?" in rest or rest.strip():
        fail("the caller's sz answered the file section's prompts: %r" % rest[:300])


def main():
    binary = find_binary()
    env = dict(os.environ, TERM="dumb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="tw-xfer-") as tmp:
        board = os.path.join(tmp, "board")
        twbbs, contents = set_up(board, env, binary)
        home = os.path.join(tmp, "caller")
        os.makedirs(home)
        port = free_port()
        tarnwick = start_headless(binary, board, env, port, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            run_calls(twbbs, contents, home, port)
        finally:
            tarnwick.terminate()
            tarnwick.wait(timeout=30)
    print("PASS")


def received(home, name):
    """A file the caller's program received, whatever the case of its name."""
    return read(os.path.join(home, received_name(home, name)))


def received_name(home, name):
    """The name under which the caller's program stored a file, whatever its case."""
    for entry in os.listdir(home):
        if entry.lower() == name.lower():
            return entry
    fail("the caller received no %s (has: %s)" % (name, os.listdir(home)))


def run_calls(twbbs, contents, home, port):
    files = os.path.join(twbbs, "FILES")
    before = account(twbbs, 2)
    caller = log_on(port)
    caller.send("T")
    caller.expect("<File transfers><\\?/Hlp>: ")

    # ZMODEM: the welcome archive, free.
    download(caller, "tarnwick.zip", "Z", ["rz", "-b"], home)
    if received(home, "tarnwick.zip") != read(os.path.join(files, "TARNWICK.ZIP")):
        fail("the ZMODEM download differs from the board's file")

    # XMODEM-CRC: the priced file; XMODEM pads the last block with ^Z.
    download(caller, "priced.bin", "C", ["rz", "-X", "-c", "-b", "priced.got"], home)
    got = read(os.path.join(home, "priced.got"))
    sent = contents["priced.bin"]
    if got[:len(sent)] != sent or got[len(sent):].strip(b"\x1a"):
        fail("the XMODEM-CRC download differs from the board's file")

    # A ZMODEM upload.
    mine = bytes(random.Random(5).getrandbits(8) for _ in range(50000))
    with open(os.path.join(home, "mine.bin"), "wb") as f:
        f.write(mine)
    status = upload(caller, "mine.zip", ["sz", "-b", "mine.bin"], home)
    if status != 0:
        fail("the caller's sz ended with %s" % status)
    caller.expect("Your file was received!")
    caller.expect("<File transfers><\\?/Hlp>: ")
    if digest(read(os.path.join(files, "MINE.ZIP"))) != digest(mine):
        fail("the upload differs from the caller's file")

    big = bytes(random.Random(6).getrandbits(8) for _ in range(3000000))
    with open(os.path.join(home, "big.bin"), "wb") as f:
        f.write(big)
    upload_fails_while_sender_goes_on(caller, home)
    if os.path.exists(os.path.join(files, "FAIL.ZIP")):
        fail("the failed upload left its file")
    caller.send("?")
    caller.expect("<File transfers><\\?/Hlp>: ")

    # An upload cut halfway: the caller hangs up in the middle.
    upload(caller, "cut.zip", ["sz", "-b", "big.bin"], home, cut_after=400000)
    caller.close()

    # The next call: a batch of three, the second of which the caller already has (so the
    # caller's rz skips it and it is not sent).
    with open(os.path.join(home, "TWO.BIN"), "wb") as f:
        f.write(b"the caller's own two.bin")
    caller = log_on(port)
    if os.path.exists(os.path.join(files, "CUT.ZIP")) or any(
            name.startswith(".xfer") for name in os.listdir(files)):
        fail("the cut upload left a file behind: %s" % os.listdir(files))
    if "cut.zip" in [name for name, _ in directory_files(twbbs)]:
        fail("the cut upload was recorded")
    middle = account(twbbs, 2)
    if middle["uploads"] != before["uploads"] + 1 or middle["downloads"] != before["downloads"] + 2:
        fail("the first call's counters: %s then %s" % (before, middle))
    if middle["file_points"] != before["file_points"] - 3 + 5:
        fail("the first call's points: %s then %s" % (before, middle))

    caller.send("T")
    caller.expect("<File transfers><\\?/Hlp>: ")
    for name in ("one.bin", "two.bin", "three.bin"):
        caller.send("D")
        caller.answer(r"of the file\(s\)\.", name + "\r")
        caller.answer("Download: ", "A")
        caller.expect("That file has been added to the batch-list!")
        caller.expect("<File transfers><\\?/Hlp>: ")
    caller.send("B")
    caller.answer(r"\(D\)ownload, \(C\)lear, \(K\)ill entry, \(Q\)uit, \(\?\)/List: ", "D")
    caller.answer(r"Log off automatically after batch download\? \[y/N\]: ", "N")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    caller.run(["rz", "-b"], home)
    caller.expect("Batch Transfer Results")
    caller.expect("two.bin      - Aborted!")
    caller.expect(" 01 files still remain!! ")
    caller.answer(r"\(D\)ownload, \(C\)lear, \(K\)ill entry, \(Q\)uit, \(\?\)/List: ", "Q")
    caller.answer("<File transfers><\\?/Hlp>: ", "Q")
    caller.answer(r"Execute batch download now\? \[y/N\]: ", "N")
    caller.answer(r"<Main menu><\?/Hlp>: ", "O")
    caller.answer(r"Leave Tarnwick BBS\? \[y/N\]: ", "Y")
    try:
        caller.expect("NO CARRIER|$^", timeout=10)
    except AssertionError:
        pass
    caller.close()
    for name in ("one.bin", "three.bin"):
        if received(home, name) != contents[name]:
            fail("the batch's %s differs from the board's file" % name)
    # The end of the call has written the caller's record by the time the next one answers.
    answered(port).close()
    after = account(twbbs, 2)
    if after["downloads"] != middle["downloads"] + 2:
        fail("the batch charged %d downloads, not 2" % (after["downloads"] - middle["downloads"]))
    counts = dict(directory_files(twbbs))
    if (counts["one.bin"], counts["two.bin"], counts["three.bin"]) != (1, 0, 1):
        fail("the download counts after the batch: %s" % counts)

    # A third call: a batch with the automatic logoff. Once every file is through, the board
    # ends the call itself: the caller gets "Bye..." and the hang-up, not the logoff screen.
    os.remove(os.path.join(home, received_name(home, "three.bin")))
    caller = log_on(port)
    caller.send("T")
    caller.expect("<File transfers><\\?/Hlp>: ")
    caller.send("D")
    caller.answer(r"of the file\(s\)\.", "three.bin\r")
    caller.answer("Download: ", "A")
    caller.expect("That file has been added to the batch-list!")
    caller.answer("<File transfers><\\?/Hlp>: ", "B")
    caller.answer(r"\(D\)ownload, \(C\)lear, \(K\)ill entry, \(Q\)uit, \(\?\)/List: ", "D")
    caller.answer(r"Log off automatically after batch download\? \[y/N\]: ", "Y")
    caller.answer(r"Choose protocol: \[\?/List\]: ", "Z")
    caller.expect("Beginning transfer now")
    caller.run(["rz", "-b"], home)
    after_transfer = caller.expect(r"\(All files transfered!\)").end()
    caller.expect("Bye...")
    try:
        caller.expect("NO CARRIER|$^", timeout=10)
    except AssertionError:
        pass
    caller.close()
    ending = caller.text[after_transfer:]
    if b"Thanks for calling" in ending:
        fail("the automatic logoff showed the logoff screen: %r" % ending)
    if received(home, "three.bin") != contents["three.bin"]:
        fail("the automatic-logoff batch's three.bin differs from the board's file")
    answered(port).close()
    log = read(os.path.join(twbbs, "DATA", "CALLLOG.@SC"))
    if b"Auto-logoff after batch download.." not in log:
        fail("the caller log does not record the automatic logoff")


if __name__ == "__main__":
    main()
