#!/usr/bin/env python3
"""Writes the display screens a new board starts with into board/TEXT/.

The .ANS screens are ANSI art in code page 437 (shown byte for byte to ANSI callers and drawn
locally by the console device); the .ASC and .TXT screens are plain text for everyone else.
Edit the texts here and run this script again; the files it writes are what the repository
ships and what `tarnwick init` lays down.
"""
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "board" / "TEXT"

ESC = "\x1b["
RESET = ESC + "0m"
CYAN = ESC + "0;1;36m"
YELLOW = ESC + "0;1;33m"
WHITE = ESC + "0;1;37m"
GREEN = ESC + "0;1;32m"
RED = ESC + "0;1;31m"
BLUE = ESC + "0;1;34m"
GREY = ESC + "0;37m"


def ans_box(lines, frame, text, width=76):
    """A double-line box around centred lines."""
    out = [frame + " \u2554" + "\u2550" * width + "\u2557"]
    for line in lines:
        pad = width - len(line)
        left = pad // 2
        out.append(frame + " \u2551" + text + " " * left + line + " " * (pad - left) + frame +
                   "\u2551")
    out.append(frame + " \u255a" + "\u2550" * width + "\u255d" + RESET)
    return out


def asc_box(lines, width=76):
    out = [" +" + "-" * width + "+"]
    for line in lines:
        pad = width - len(line)
        left = pad // 2
        out.append(" |" + " " * left + line + " " * (pad - left) + "|")
    out.append(" +" + "-" * width + "+")
    return out


def write(name, lines):
    data = "\r\n".join(lines) + "\r\n"
    (OUT / name).write_bytes(data.encode("cp437"))


LOGON = ["", "T A R N W I C K   B B S", "",
         "Messages \u00b7 Mail \u00b7 Files \u00b7 Doors \u00b7 Chat with the sysop", ""]

MENU = [
    ("M", "Messages", "read and post in the sub-boards"),
    ("E", "Electronic mail", "letters to and from other callers"),
    ("T", "Transfers", "list, download and upload files"),
    ("G", "Global newscan", "everything new since your last call"),
    ("R", "Run door", "games and programs outside the board"),
    ("C", "Chat call", "page the sysop"),
    ("F", "Feedback", "a letter to the sysop"),
    ("B", "BBS list", "other boards worth a call"),
    ("U", "User list", "who else calls here"),
    ("Y", "Your stats", "your calls, time and file points"),
    ("L", "Log of day", "today's callers"),
    ("I", "Information", "about this board"),
    ("A", "Adjust defaults", "ANSI, pausing, macros, password"),
    ("X", "Expert mode", "shorter menus"),
    ("O", "Off/Hangup", "leave the board (/O leaves at once)"),
]

MSGSMENU = [
    ("R", "Read", "read messages from a number"),
    ("S L", "Scan / List", "the titles, a page at a time"),
    ("N", "Newscan", "new messages here, or in all subs"),
    ("G", "Global", "new messages in every sub of your newscan"),
    ("P", "Post", "a message (or a voting topic)"),
    ("K", "Kill/Edit", "your own messages"),
    ("*", "Subs", "the subs you can read"),
    ("+ -", "Next / Last", "the next or the previous sub"),
    ("#", "Number", "the sub of that number"),
    ("A", "Adjust newscan", "which subs the newscan covers"),
    ("C", "Chat", "page the sysop"),
    ("T", "Transfers", "on to the file section"),
    ("Q", "Quit", "back to the main menu (O logs off)"),
]

LOGOFF = ["", "Thanks for calling Tarnwick BBS!", "",
          "Come back soon: there is always something new.", ""]

HATE_BYE = ["", "Sorry: that name is not welcome on this board.", "",
            "If you think this is a mistake, write to the sysop by post.", ""]


def colour(digit):
    """The board's colour code: the byte 3 and a selector."""
    return "\x03" + str(digit)


# The editors' help files. They begin with a colour code, so the board shows them with their
# colour codes turned into colours (or dropped for callers without ANSI), whatever their name.
EDITFSED = [
    colour(1) + "                         Full-Screen Editor Help" + colour(0),
    "",
    colour(2) + " Moving" + colour(0) + " " * 38 + colour(2) +
    "Changing" + colour(0),
    " Arrows, CTRL-S D U N  left right up down    CTRL-G, DEL  delete under cursor",
    " Home / End            start / end of line   BACKSPACE    delete to the left",
    " CTRL-A / CTRL-F       word left / right     CTRL-T       delete a word",
    " CTRL-Q / CTRL-Z       page up / page down   CTRL-X       blank the line",
    " PgUp / PgDn           page up / page down   CTRL-Y       delete the line",
    "                                             CTRL-K       put it back",
    colour(2) + " Modes" + colour(0) + " " * 39 + "CTRL-B       insert an empty line",
    " CTRL-V, Ins           insert / overwrite    CTRL-C       centre the line",
    " CTRL-J                word flow on / off    TAB          to the next tab stop",
    " CTRL-L                redraw the screen     CTRL-P       colour: | and 0 to 9",
    " CTRL-E / CTRL-R       play macro 1 / 2",
    "",
    colour(2) + " Commands" + colour(0) + ": type one on a line of its own and press ENTER",
    " /S    save the document         /A    abort it            /L    list it",
    " /Q    show the quote buffer     /Q5   quote line 5        /C    text colour",
    " /CLR  clear the document        /U    upload a file       /?    this help",
    " Colours: | and a digit from 0 to 9.  Type || for a | that stays a |.",
    colour(5) + " Press any key to go back to your text." + colour(0),
]

EDITMENU = [
    colour(1) + "                          Line Editor Commands" + colour(0),
    "",
    " Type your text a line at a time: a word that runs past the edge moves down",
    " by itself. A line that begins with a slash is a command:",
    "",
    colour(2) + " /S" + colour(0) + "       save the document      " + colour(2) + "/A" +
    colour(0) + "       abort it",
    colour(2) + " /L" + colour(0) + "       list it                " + colour(2) + "/L#" +
    colour(0) + "      list it with line numbers",
    colour(2) + " /E5" + colour(0) + "      edit line 5            " + colour(2) + "/R" +
    colour(0) + "       type the line above again",
    colour(2) + " /Q" + colour(0) + "       show the quote buffer  " + colour(2) + "/Q5" +
    colour(0) + "      quote line 5",
    colour(2) + " /QE" + colour(0) + "      quote all of it        " + colour(2) + "/CLR" +
    colour(0) + "     clear the document",
    colour(2) + " /U" + colour(0) + "       upload a file instead  " + colour(2) + "/?" +
    colour(0) + "       this help",
    "",
    " BACKSPACE at the start of a line goes back to the line above.",
    " CTRL-X erases the line, CTRL-W the last word; CTRL-P puts in a colour.",
    "",
]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write("LOGON.ANS", [RESET] + ans_box(LOGON, CYAN, YELLOW))
    write("LOGON.ASC", asc_box(LOGON))

    ans = [RESET, YELLOW + "  \u2500\u2500\u2500\u2550\u2550 " + WHITE + "Main Menu" + YELLOW +
           " \u2550\u2550\u2500\u2500\u2500" + RESET, ""]
    asc = ["  === Main Menu ===", ""]
    for key, word, what in MENU:
        ans.append("   " + CYAN + "[" + WHITE + key + CYAN + "] " + GREEN + word.ljust(17) +
                   GREY + what + RESET)
        asc.append("   [" + key + "] " + word.ljust(17) + what)
    write("MAINMENU.ANS", ans)
    write("MAINMENU.ASC", asc)

    ans = [RESET, YELLOW + "  \u2500\u2500\u2500\u2550\u2550 " + WHITE + "Message Base" + YELLOW +
           " \u2550\u2550\u2500\u2500\u2500" + RESET, ""]
    asc = ["  === Message Base ===", ""]
    for key, word, what in MSGSMENU:
        ans.append("   " + CYAN + "[" + WHITE + key.ljust(3) + CYAN + "] " + GREEN +
                   word.ljust(16) + GREY + what + RESET)
        asc.append("   [" + key.ljust(3) + "] " + word.ljust(16) + what)
    write("MSGSMENU.ANS", ans)
    write("MSGSMENU.ASC", asc)

    write("LOGOFF.ANS", [RESET] + ans_box(LOGOFF, BLUE, WHITE))
    write("LOGOFF.ASC", asc_box(LOGOFF))
    write("HATE_BYE.ANS", [RESET] + ans_box(HATE_BYE, RED, WHITE))
    write("HATE_BYE.ASC", asc_box(HATE_BYE))

    write("NEWUSER.TXT", [
        "Welcome, new caller! A few words before you choose your password:",
        "",
        "  * Use your real name (or the alias the sysop allows) and keep one account.",
        "  * Be civil in the messages: this is somebody's living room, not a street.",
        "  * Uploads must be yours to share. No stolen software, ever.",
        "  * Your first call is short; the sysop validates new accounts within a day or",
        "    two, and then you get the whole board.",
        "",
        "Your password keeps your account yours. Do not use it anywhere else.",
    ])
    write("INFO.TXT", [
        "Tarnwick BBS is a single-line board: one caller at a time, so please keep",
        "your calls short when the evenings are busy.",
        "",
        "The sysop reads every message and answers feedback. Page with C at the",
        "main menu when you would like a chat; if nobody answers, leave a letter.",
        "",
        "File points: downloads cost points, uploads earn them. Your stats (Y)",
        "show where you stand.",
    ])
    write("EDITFSED", EDITFSED)
    write("EDITMENU", EDITMENU)
    write("HATELIST.TXT", [
        "; Names refused at registration: one part of a name per line, in capitals.",
        "; A line holding a semicolon (like these) or nothing at all is skipped.",
    ])


if __name__ == "__main__":
    main()
