@echo off
rem  Offline Mail: the board's QWK door. A caller downloads a packet of the
rem  new messages of the subs chosen (the newscan's by default) and the
rem  letters waiting, reads and answers it in an offline reader, and uploads
rem  the replies (a .REP packet) on the next call; they are posted as if
rem  typed on the board, under each sub's rules, and letters go out as
rem  letters. Packets travel by the protocol the caller chooses, through the
rem  protocol batch files in the batch directory, and are packed with zip.
rem
rem  --bbs-id names the packets (ID.QWK, ID.REP): 1 to 8 letters or digits.
rem  Without it the id is made from the board's name.
rem
cd \TWBBS\DOORS
QWK C:\TWBBS\DOOR.SYS
rem
rem  ALL BATCHFILES MUST have the next THREE lines: back to the board.
C:
cd \TWBBS
BBS.BAT
