; ECHOTEST.COM: the board's sample DOS door, and its test of a real DOSBox. It writes a greeting
; to COM1, waits for one key from the caller, echoes it and ends. Build it with
;   nasm -f bin -o ECHOTEST.COM echotest.asm
; (board/DOORS/ECHOTEST.COM is this program, built.)
;
; It talks to the UART directly: 38400 bps, 8 data bits, no parity, 1 stop bit, DTR and RTS
; on. While it waits for the key it halts until the next timer tick instead of spinning.

        org     100h

COM1    equ     3F8h
LCR     equ     COM1 + 3
MCR     equ     COM1 + 4
LSR     equ     COM1 + 5

start:
        mov     dx, LCR
        mov     al, 80h                 ; divisor latch on
        out     dx, al
        mov     dx, COM1
        mov     al, 3                   ; 115200 / 3 = 38400 bps
        out     dx, al
        inc     dx
        xor     al, al
        out     dx, al
        mov     dx, LCR
        mov     al, 03h                 ; 8N1, divisor latch off
        out     dx, al
        mov     dx, MCR
        mov     al, 03h                 ; DTR and RTS
        out     dx, al

        mov     si, greeting
        call    send_text

wait_key:
        mov     dx, LSR
        in      al, dx
        test    al, 01h                 ; a byte received?
        jnz     got_key
        sti
        hlt                             ; until the next interrupt
        jmp     wait_key

got_key:
        mov     dx, COM1
        in      al, dx
        mov     [key], al
        mov     si, echo
        call    send_text

        mov     dx, LSR
drain:  in      al, dx
        test    al, 40h                 ; transmitter empty?
        jz      drain
        mov     ax, 4C00h
        int     21h

; Sends the NUL-ended text at SI.
send_text:
        lodsb
        or      al, al
        jz      .done
        mov     ah, al
        mov     dx, LSR
.ready: in      al, dx
        test    al, 20h                 ; room in the transmitter?
        jz      .ready
        mov     al, ah
        mov     dx, COM1
        out     dx, al
        jmp     send_text
.done:  ret

greeting db      13, 10, 'Hello from DOS! This door runs in DOSBox on COM1.', 13, 10
         db      'Press a key: ', 0
echo     db      13, 10, 'You pressed: '
key      db      '?', 13, 10, 'Back to the board...', 13, 10, 0
