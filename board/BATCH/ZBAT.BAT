@echo off
rem Sends a batch of files by ZMODEM.
rem The files are the ones C:\TWBBS\FILES.LST names; C:\TWBBS\DSZ.LOG gets a line for each.
C:\TWBBS\XFER.EXE batch zmodem C:\TWBBS\FILES.LST C:\TWBBS\DSZ.LOG
