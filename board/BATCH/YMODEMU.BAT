@echo off
rem Receives one file by YMODEM.
rem %1 is the COM port, %2 the connection speed, %3 the port rate, %4 the file.
C:\TWBBS\XFER.EXE receive ymodem %4
