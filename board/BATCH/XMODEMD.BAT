@echo off
rem Sends one file by XMODEM, with a checksum or a CRC as the caller's program asks.
rem %1 is the COM port, %2 the connection speed, %3 the port rate, %4 the file.
C:\TWBBS\XFER.EXE send xmodem %4
