#!/usr/bin/python3
"""A caller with nothing but a browser, end to end: Debian's chromium, headless, opens the board's
page, presses Connect, ESC twice, answers the ANSI question, logs on as the sysop, reads the
message a telnet caller posted before, and logs off with the page's terminal saying it was
disconnected. At the main menu a screenshot is kept (TW_ARTEFACTS, else the build's test
folder: web_main_menu.png) and the terminal's cells, read back from its buffer, are the cells a
telnet caller's terminal (pyte, 80 by 25) shows of the same menu.

Usage: web_browser_test.py [PATH_TO_TARNWICK]"""

import os
import subprocess
import sys
import tempfile
import time

import pyte

from board_setup import account_record, find_binary, free_port, init_board
from browser import Browser, find_chromium
from caller_line import TelnetCaller, answered

# The main menu's prompt for a caller with ANSI, as a pattern, and its mark on a screen.
MAIN_MENU = "Main Menu[^\r\n]*\\[\\?\\]"
PROMPT_JS = "tarnwick.screenRows().some(r => r.includes('Main Menu') && r.includes('[?]:'))"
PYTE_COLOURS = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4, "magenta": 5, "cyan": 6,
                "white": 7, "default": -1}
# Each cell of the screen as (character, foreground, bold, inverse), read from xterm.js's buffer.
CELLS_JS = """(function () {
  const t = tarnwick.term, b = t.buffer.active, rows = [];
  for (let y = 0; y < t.rows; ++y) {
    const line = b.getLine(b.viewportY + y), row = [];
    for (let x = 0; x < t.cols; ++x) {
      const c = line.getCell(x);
      row.push([c.getChars() || ' ', c.isFgDefault() ? -1 : c.getFgColor(), !!c.isBold(),
                !!c.isInverse()]);
    }
    rows.push(row);
  }
  return rows;
})()"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def menu_cells(cells):
    """The main menu's rows of cells at the bottom of a screen, from its title to its prompt; the
    time left (which goes by) has its digits blanked."""
    text = ["".join(c[0] for c in row) for row in cells]
    last = max(i for i, r in enumerate(text) if "Main Menu" in r and "[?]:" in r)
    first = max(i for i, r in enumerate(text[:last]) if "Main Menu" in r)
    rows = []
    for row, line in zip(cells[first:last + 1], text[first:last + 1]):
        at = line.find("Time left: ")
        rows.append([(("#" if at >= 0 and at < x < at + 20 and c[0].isdigit() else c[0]),) +
                     tuple(c[1:]) for x, c in enumerate(row)])
    return rows


def pyte_cells(screen):
    return [[(screen.buffer[y][x].data or " ", PYTE_COLOURS.get(screen.buffer[y][x].fg, -2),
              screen.buffer[y][x].bold, screen.buffer[y][x].reverse)
             for x in range(screen.columns)] for y in range(screen.lines)]


def as_text(rows):
    return "\n".join("".join(c[0] for c in row).rstrip() for row in rows)


def telnet_call(port):
    """The sysop over telnet with ANSI: the main menu as a terminal shows it; then a post in the
    first sub for the browser to read."""
    caller = answered(port, TelnetCaller)
    caller.send("\r")
    caller.answer(r"Can you see ANSI graphics\? \[y/N\]: ", "y")
    caller.answer("Enter name/#: ", "SYSOP\r")
    caller.answer("Password: ", "SECRET\r")
    while caller.expect("(to continue|" + MAIN_MENU + ")").group(1) == b"to continue":
        caller.send("\r")
    screen = pyte.Screen(80, 25)
    pyte.Stream(screen).feed(caller.text.decode("cp437"))
    seen = menu_cells(pyte_cells(screen))
    caller.send("M")
    caller.answer("Message Base[^\\r\\n]*\\[\\?\\]", "P")
    caller.answer("message name.*Q/Quit", "Read me in a browser\r")
    caller.answer(r"Post this message\?", "\r")
    caller.answer(r"Anonymous message\?", "\r")  # the sysop is asked
    caller.expect("to save")
    caller.send("Posted over telnet, read on the web.\r")
    time.sleep(0.3)
    caller.send("/S\r")
    caller.expect("Saved!")
    caller.answer("Message Base[^\\r\\n]*\\[\\?\\]", "Q")
    caller.answer(MAIN_MENU, "O")
    caller.answer(r"Leave Tarnwick BBS\?.*\[y/N\]", "Y")
    caller.close()
    return seen


def screen_has(browser, text, timeout=30.0):
    return browser.wait_for("tarnwick.screenRows().join('\\n').includes(%r)" % text, timeout)


def browser_call(web, artefact):
    browser = Browser()
    try:
        browser.open("http://127.0.0.1:%d/" % web)
        title = browser.evaluate("document.title")
        browser.wait_for("document.querySelector('.xterm') !== null")
        # The call: the page's own button, then keys as a person presses them.
        deadline = time.monotonic() + 60
        while True:
            browser.evaluate("document.getElementById('connect').click()")
            browser.wait_for("document.getElementById('connect').disabled")
            try:
                screen_has(browser, "Press ESC twice or RETURN", 10)
                break
            except AssertionError:
                # The board was still busy with the telnet call's end: call again.
                browser.wait_for("!tarnwick.connected()", 30)
                if time.monotonic() > deadline:
                    raise
        browser.press("Escape")
        browser.press("Escape")
        screen_has(browser, "Can you see ANSI graphics?")
        browser.type("y")
        screen_has(browser, "Enter name/#:")
        browser.type("SYSOP\r")
        screen_has(browser, "Password:")
        browser.type("SECRET\r")
        while True:
            text = "\n".join(browser.wait_for(
                "(%s || tarnwick.screenRows().join('').includes('to continue'))"
                " && tarnwick.screenRows()" % PROMPT_JS))
            if "to continue" not in text.split("Main Menu")[-1] and "[?]:" in text:
                break
            browser.press("Enter")
            time.sleep(0.3)
        time.sleep(0.5)  # the menu's last bytes drawn
        shown = menu_cells([[tuple(c) for c in row] for row in browser.evaluate(CELLS_JS)])
        browser.screenshot(artefact)

        browser.type("G")
        screen_has(browser, "(#): ")
        browser.press("Enter")
        screen_has(browser, "Read me in a browser")
        screen_has(browser, "Posted over telnet, read on the web.")
        browser.type("Q\r")
        screen_has(browser, "Press [RETURN] to continue, Q)uit:")
        browser.type("Q")
        browser.wait_for(PROMPT_JS)
        browser.type("O")
        screen_has(browser, "Leave Tarnwick BBS? [y/N]:")
        browser.type("Y")
        screen_has(browser, "[Disconnected]")
        state = browser.evaluate("document.getElementById('state').textContent")
        return title, shown, state
    finally:
        browser.close()


def main():
    if not find_chromium():
        fail("no chromium on PATH (./test installs Debian's chromium)")
    binary = find_binary()
    artefacts = os.environ.get("TW_ARTEFACTS") or os.path.join(
        os.environ.get("TW_BINARY_DIR", "."), "tests")
    os.makedirs(artefacts, exist_ok=True)
    artefact = os.path.join(artefacts, "web_main_menu.png")
    env = dict(os.environ, TERM="xterm")
    with tempfile.TemporaryDirectory() as work:
        board = os.path.join(work, "board")
        # The sysop sees ANSI (the menu in colour and the PC's line characters).
        init_board(binary, board, env, [account_record(b"SYSOP", b"SECRET", 99, ansi=1)])
        port, web = free_port(), free_port()
        run = subprocess.Popen([binary, "run", board, "--headless", "--com1",
                                "telnet:127.0.0.1:%d,ws:127.0.0.1:%d" % (port, web)],
                               env=env, stderr=subprocess.DEVNULL)
        try:
            seen = telnet_call(port)
            title, shown, state = browser_call(web, artefact)
        finally:
            run.terminate()
            run.wait(timeout=30)
    if not title or "@BOARD_NAME@" in title:
        fail("the page's title is %r" % title)
    if shown != seen:
        differ = [(y, x, a, b) for y, (ra, rb) in enumerate(zip(shown, seen))
                  for x, (a, b) in enumerate(zip(ra, rb)) if a != b]
        fail("the browser's main menu differs from the telnet caller's (first cells: %r):\n%s\n"
             "---\n%s" % (differ[:5], as_text(shown), as_text(seen)))
    if state != "Disconnected.":
        fail("the page says %r after the log-off" % state)
    print("web browser call: OK (%d menu rows alike; screenshot %s)" % (len(shown), artefact))


if __name__ == "__main__":
    main()
