@echo off
rem Sends a batch of files by YMODEM.
rem The files are the ones C:\TWBBS\FILES.LST names; C:\TWBBS\DSZ.LOG gets a line for each.
C:\TWBBS\XFER.EXE batch ymodem C:\TWBBS\FILES.LST C:\TWBBS\DSZ.LOG
