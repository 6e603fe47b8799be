// MSLOW.COM: reads keys slowly, as a person-paced program would, so that a
// DOSBox-X scenario can press Ctrl-Break while a macro is still playing
// into it. Its tail: "d" reads through DOS (08h), otherwise INT 16h
// function 0; "c" counts INT 23h with a handler of its own that goes on,
// else a break ends it as the shell's would. It prints READY, then
// "k=XXXX" for each key (the key word, or the character from DOS), waits
// about half a second, and stops after Enter, printing the INT 23h count.
#include "platform/dos/pc.inc"
    .code16
    .arch i8086
    .section .entry, "ax"
    .globl _start
_start:
    movw $PSP_TAIL_TEXT, %si
next_word:
    lodsb
    cmpb $'\r', %al
    je tail_read
    cmpb $'d', %al
    jne 1f
    movb $1, through_dos
1:  cmpb $'c', %al
    jne next_word
    movw $count_break, %dx
    movw $0x2523, %ax
    int $0x21
    jmp next_word
tail_read:
    movw $ready, %dx
    movb $9, %ah
    int $0x21
read_key:
    cmpb $0, through_dos
    je 1f
    movb $8, %ah
    int $0x21
    xorb %ah, %ah
    jmp 2f
1:  xorb %ah, %ah
    int $0x16
2:  pushw %ax
    movw $key_text, %dx
    movb $9, %ah
    int $0x21
    popw %ax
    pushw %ax
    call print_hex
    popw %ax
    cmpb $'\r', %al
    je finished
    // about half a second of the BIOS's ticks
    pushw %ds
    movw $BIOS_DATA_SEGMENT, %ax
    movw %ax, %ds
    movw BIOS_TICKS, %bx
3:  movw BIOS_TICKS, %ax
    subw %bx, %ax
    cmpw $9, %ax
    jb 3b
    popw %ds
    jmp read_key
finished:
    movw $count_text, %dx
    movb $9, %ah
    int $0x21
    movw breaks, %ax
    call print_hex
    movw $0x4C00, %ax
    int $0x21

// AX in four hex digits, then CR LF.
print_hex:
    movw $4, %cx
1:  pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    pushw %ax
    andb $15, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $7, %al
2:  movb %al, %dl
    movb $2, %ah
    int $0x21
    popw %ax
    loop 1b
    movw $line_end, %dx
    movb $9, %ah
    int $0x21
    ret

count_break:
    incw %cs:breaks
    iret

through_dos: .byte 0
    .balign 2
breaks:     .word 0
ready:      .ascii "READY\r\n$"
key_text:   .ascii "k=$"
count_text: .ascii "INT 23h: $"
line_end:   .ascii "\r\n$"
