#!/usr/bin/python3
"""What an ANSI caller sees of the full-screen editor: the bytes of scripted edit sessions
(editor_session) drawn by a terminal emulator of 80 x 24, key after key. After every key the
caller's screen must show what the sysop's screen shows, cursor included: a line feed on the
bottom row would scroll it, a blank left out would leave an old character standing. At the end
of the first session the title, date and hint rows, the ruler, the text as it wrapped, the
status line, the cursor and the colours must all be where they belong.

Usage: caller_screen_test.py PATH_TO_EDITOR_SESSION"""

import subprocess
import sys
import textwrap

import pyte

HALF = "\u251c" + "\u2500" * 8 + "\u253c" + "\u2500" * 9 + "\u253c" + "\u2500" * 9 + "\u253c"
RULER = HALF + "\u2500" * 8 + "\u2524\u00bd" + HALF + "\u2500" * 7 + "\u2524"
SENTENCE = "Thanks for running this board, it is a fine place to spend an evening. "


def fail(message, screen):
    print("FAIL: " + message)
    for number, line in enumerate(screen.display, 1):
        print("%2d|%s|" % (number, line))
    sys.exit(1)


def frames(output):
    """(bytes, sysop's rows, sysop's cursor) for each frame, and None at the end of a session,
    with the session's name."""
    at = 0
    while at < len(output):
        line_end = output.index(b"\n", at)
        head = output[at:line_end].decode()
        at = line_end + 1
        if head.startswith("END "):
            yield None, head[4:], None
            continue
        count = int(head.split()[1])
        data = output[at:at + count]
        at += count + len(b"\nSCREEN\n")
        rows = []
        for _ in range(24):
            line_end = output.index(b"\n", at)
            rows.append(output[at:line_end].decode("utf-8"))
            at = line_end + 1
        line_end = output.index(b"\n", at)
        _, row, column = output[at:line_end].decode().split()
        at = line_end + 1
        yield data, rows, (int(row), int(column))


def check_greeting(screen):
    rows = screen.display

    def expect_row(number, text):
        if rows[number - 1].rstrip() != text:
            fail("row %d should read %r, not %r" % (number, text, rows[number - 1].rstrip()),
                 screen)

    expect_row(2, "Title:  Greetings" + " " * 40 + '"/S" = Save document')
    expect_row(3, " Date:  Aug 05, 1992 03:07 PM" + " " * 28 + '"/?" = More commands')
    expect_row(4, RULER)
    paragraph = textwrap.wrap(SENTENCE * 5, 78)
    expected = ["Dear sysop,", ""] + paragraph
    for offset, text in enumerate(expected):
        expect_row(5 + offset, text)
    for number in range(5 + len(expected), 24):
        expect_row(number, "")
    expect_row(24, "  [INS]    [\u00b6]      Pg 1         Max=45 lines           For: "
               "Standard Message")

    # Up twice from the paragraph's last line, then End: after the last character of that line.
    cursor_line = len(expected) - 2  # 1-based
    want = (4 + cursor_line - 1, min(len(expected[cursor_line - 1]), 77))
    if (screen.cursor.y, screen.cursor.x) != want:
        fail("the cursor is at row %d column %d, not row %d column %d" %
             (screen.cursor.y + 1, screen.cursor.x + 1, want[0] + 1, want[1] + 1), screen)

    text_cell = screen.buffer[4][0]
    if text_cell.fg != "green" or not text_cell.bold:
        fail("the text is %s%s, not bright green" % ("bright " if text_cell.bold else "",
                                                       text_cell.fg), screen)
    ruler_cell = screen.buffer[3][0]
    if ruler_cell.bg != "blue":
        fail("the ruler is on %s, not blue" % ruler_cell.bg, screen)


def main():
    output = subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout
    screen = pyte.Screen(80, 24)
    stream = pyte.ByteStream(screen)
    sessions = []
    keys = 0
    for data, rows, cursor in frames(output):
        if data is None:
            sessions.append(rows)
            if rows == "greeting":
                check_greeting(screen)
            continue
        stream.feed(data)
        keys += 1
        for number, (shown, wanted) in enumerate(zip(screen.display, rows), 1):
            if shown.rstrip() != wanted.rstrip():
                fail("after key %d of session %d, row %d reads %r where the sysop's screen "
                     "shows %r" % (keys, len(sessions) + 1, number, shown.rstrip(),
                                   wanted.rstrip()), screen)
        if (screen.cursor.y + 1, screen.cursor.x + 1) != cursor:
            fail("after key %d of session %d the cursor is at row %d column %d, not %d %d" %
                 (keys, len(sessions) + 1, screen.cursor.y + 1, screen.cursor.x + 1, *cursor),
                 screen)
    if sessions != ["greeting", "edits"]:
        fail("the sessions ran were %r" % sessions, screen)
    print("PASS (%d keys)" % keys)


if __name__ == "__main__":
    main()
