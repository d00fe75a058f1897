@echo off
rem  DOS Echo Test: the board's sample DOS door, run in DOSBox.
rem
rem  DOSDOOR starts DOSBox with no window and no sound, with the board's
rem  drives as the same letters (this board is C:), the caller's line on the
rem  COM port given with --com (1 to 4; give the port the drop file names:
rem  DOOR.SYS line 1, DORINFO1.DEF line 4), and runs the DOS program named
rem  after it in the current directory. DOSBox closes when the program ends;
rem  when the caller hangs up, DOSBox is closed for them.
rem
rem  DOSBox's null-modem line never raises carrier detect: set a door that
rem  checks the carrier to ignore it (most call this local or no-carrier mode).
rem
cd \TWBBS\DOORS
DOSDOOR --com 1 ECHOTEST.COM
rem
rem  ALL BATCHFILES MUST have the next THREE lines: back to the board.
C:
cd \TWBBS
BBS.BAT
