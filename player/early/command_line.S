// The command tail rewritten in place: the data file name (with ".KEY"
// added when it has no "."), the program name and the child command tail,
// each ended by a zero byte. The rewriting grows the text by up to 6
// bytes past the tail area's 128 (those 6 are the image's first bytes,
// the start-up jump and the banner's head, both dead by then). The host
// model of the same rules is player/model/command_tail.cpp. Every routine
// expects DS = ES = the player's segment and DF clear.
#include "player/resident/resident_layout.h"

#define LONGEST_TEXT 126        // the CR must lie inside the 128 bytes
#define BLANK 0x20

    .code16
    .arch i8086
    // Added to a data file name without a ".": kept beside the texts.
    .section .rodata.default_extension, "a"
default_extension:
    .ascii ".KEY"
    .byte 0

    .section .early.text.command_line, "ax"

skip_blanks:                    // in: SI a position, DX the CR's; out: SI at the first non-blank before DX, or DX; stack: the return address
    cmpw %dx, %si
    jae skip_done
    cmpb $BLANK, (%si)
    jne skip_done
    incw %si
    jmp skip_blanks

skip_word:                      // in: SI a position, DX the CR's; out: SI at the first blank before DX, or DX; stack: the return address
    cmpw %dx, %si
    jae skip_done
    cmpb $BLANK, (%si)
    je skip_done
    incw %si
    jmp skip_word
skip_done:                      // in: SI where the skip stopped; stack: the return address
    ret

    // SI: the first byte to move; DX: the last (the CR); DI: where the
    // first goes, left or right of SI. CX SI DI change.
move_text:                      // in: SI DX DI as above, DS = ES, DF clear; out: DF clear again; uses: CX SI DI
    movw %dx, %cx
    subw %si, %cx
    incw %cx
    cmpw %si, %di
    jbe move_up
    addw %cx, %si               // rightwards: from the last byte down
    decw %si
    addw %cx, %di
    decw %di
    std
    rep movsb
    cld
    ret
move_up:                        // in: SI DI CX for a leftwards move, from the first byte on; stack: the return address
    rep movsb
    ret

    // The CR's place from the length byte.
cr_position:                    // in: the tail's length byte; out: DX the CR's position; uses: AX
    movb PSP_TAIL_LENGTH, %al
    xorb %ah, %ah
    addw $PSP_TAIL_TEXT, %ax
    xchgw %ax, %dx
    ret

    // Leaves the data file name at DATA_FILE_NAME, zero-terminated; BX: the
    // second word's position, ZF set when the line lacks two words. DX:
    // the CR's position. AX CX SI DI change.
    .globl rewrite_tail
rewrite_tail:                   // in: the tail as DOS left it at 80h, DS = ES, DF clear; out: BX DX and ZF as above; uses: AX CX SI DI
    movb PSP_TAIL_LENGTH, %al
    cmpb $2, %al
    jb no_two_words
    cmpb $LONGEST_TEXT, %al
    ja no_two_words
    call cr_position
    // the blanks before the data file name go
    movw $DATA_FILE_NAME, %si
    call skip_blanks
    movw $DATA_FILE_NAME, %di
    call close_up
    // the name's end, then exactly one blank before the second word
    movw $DATA_FILE_NAME, %si
    call skip_word
    cmpw %dx, %si
    je no_two_words
    movw %si, %bx               // BX: the blank after the name
    incw %si
    call skip_blanks
    leaw 1(%bx), %di
    call close_up
    // a "." anywhere in the name (a drive or folder part counts) keeps it as is
    movw $DATA_FILE_NAME, %di
    movw %bx, %cx
    subw %di, %cx               // at least 1: the name is not empty
    movb $'.', %al
    repne scasb
    je name_ended
    movw %bx, %si
    leaw 4(%bx), %di
    call move_text
    movw $default_extension, %si
    movw %bx, %di
    movsw
    movsw
    movw %di, %bx
    addw $4, %dx
name_ended:                     // in: BX the blank after the name, DX the CR's position; stack: the return address
    movb $0, (%bx)
    movw %dx, %ax
    subw $PSP_TAIL_TEXT, %ax
    movb %al, PSP_TAIL_LENGTH
    // only blanks followed the name: the second word is missing (the
    // blanks were closed up, so the CR follows directly)
    incw %bx
    cmpw %dx, %bx
    ret
no_two_words:                   // in: nothing; out: ZF set; uses: CX; stack: the return address
    xorw %cx, %cx
    ret

    // SI: the first byte kept; DI: where it goes (at or left of SI). Moves
    // the text from SI to the CR there and lowers DX by the distance.
close_up:                       // in: SI DI DX as above, DS = ES, DF clear; out: DX lowered; uses: AX CX SI DI
    movw %si, %ax
    subw %di, %ax
    call move_text
    subw %ax, %dx
    ret

    // BX: a word's position -> BX at the next word's, ZF set when only
    // blanks (or nothing) follow it. DX: the CR's position; SI changes.
    .globl next_word
next_word:                      // in: BX as above, the tail rewritten; out: BX, DX and ZF as above; uses: SI
    call cr_position
    movw %bx, %si
    call skip_word
    call skip_blanks
    movw %si, %bx
    cmpw %si, %dx
    ret

    // BX: a word's position; AL: a switch letter in lower case -> ZF set
    // when the word starts with "/" and that letter in either case. AH changes.
    .globl is_switch
is_switch:                      // in: BX AL as above; out: ZF the switch; uses: AH
    cmpb $'/', (%bx)
    jne switch_tested
    movb 1(%bx), %ah
    orb $0x20, %ah
    cmpb %al, %ah
switch_tested:                  // in: ZF the switch; stack: the return address
    ret

    // BX: the program name's position. Ends the name with a zero byte and
    // builds the child command tail (length byte, text, CR) behind it;
    // BX: that length byte's position. AX CX DX SI DI change.
    .globl split_program
split_program:                  // in: BX as above, the tail rewritten, DS = ES, DF clear; out: BX as above; uses: AX CX DX SI DI
    call cr_position
    movw %bx, %si
    call skip_word
    cmpw %dx, %si
    jne program_arguments
    movw %dx, %bx               // no arguments: 0 over the CR, an empty tail after it
    movw $0, (%bx)
    movb $'\r', 2(%bx)
    incw %bx
    ret
program_arguments:              // in: SI the blank after the name, DX the CR's position; stack: the return address
    movw %si, %bx
    leaw 2(%si), %di
    call move_text              // the blanks and arguments exactly as typed, and the CR
    movb $0, (%bx)
    movw %dx, %ax
    subw %bx, %ax
    incw %bx
    movb %al, (%bx)
    ret
