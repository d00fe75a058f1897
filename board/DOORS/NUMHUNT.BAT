@echo off
rem  Number Hunt: the board's sample Linux door.
rem
rem  A Linux door is any program that talks to the caller on its standard
rem  input and output. The board lends it the caller's line (the sysop's
rem  console on a local call), and hangs it up when the caller does or when
rem  the caller's time is over. Name on its command line the drop file the
rem  door reads (the door utility's F sets which one the board writes): a DOS
rem  path among a program's arguments reaches it as the host path it names.
rem  The source of this door is tools/numhunt/numhunt.cpp in the board's
rem  sources: a short example of how to write one.
rem
cd \TWBBS\DOORS
NUMHUNT C:\TWBBS\DOOR.SYS
rem
rem  ALL BATCHFILES MUST have the next THREE lines: back to the board.
C:
cd \TWBBS
BBS.BAT
