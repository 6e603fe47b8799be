// The filter code stretch: the INT 16h entry with the whole keyboard
// filter, then the INT 1Bh break handler. Plain 8086 code on the caller's
// stack: at most three words of it beyond the interrupt frame, none but
// the frame while the previous handler reads. Every per-copy value lies in
// the resident state, reached through CS at fixed offsets, so the bytes
// are alike in every loaded copy (the already-installed test compares
// them). Interrupts stay enabled except while the 1Bh vector is read or
// written; the state flags change by single read-modify-write instructions,
// since the break handler may strike between any two.
#include "common/data_file_layout.h"
#include "player/resident/resident_layout.h"

#define BREAK_VECTOR (0x1B * 4)
#define DF_HIGH 0x04    /* the direction flag, in the flags word's high byte */

    .code16
    .arch i8086                 // 8086 instructions only; a conditional jump out of reach becomes two
    .section .stretch.entry, "ax"
    .globl keyboard_filter
keyboard_filter:
    sti
    // 0 or 1 ready or off, 2 playing, 4 and up detached
    cmpb $FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    jae not_ready
    testb %ah, %ah
    jnz other_function
    movb %ah, %cs:STATE(REMEMBERED_FUNCTION)
    pushfw
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
    cmpb $0x1C, %al             // ordinary typing leaves at once
    jb control_key
as_read:
    iretw

not_ready:
    ja pass_through             // detached
    movb %ah, %cs:STATE(REMEMBERED_FUNCTION)
    pushw %ds
    pushw %bx
    movb %ah, %bl
    andb $0xFE, %bl             // 0 or 1
    jz 1f
    cmpb %cs:STATE(ENHANCED), %bl   // 10h and 11h, with the switch, as 0 and 1
    je 1f
    popw %bx
    popw %ds
pass_through:
    ljmpw *%cs:STATE(PREVIOUS_KEYBOARD)
1:  jmp served

other_function:                 // 10h with the switch: the switch's value
    cmpb %ah, %cs:STATE(ENHANCED)
    jne pass_through
    // read with 10h; a key is looked up as function 0 gives it (a grey
    // key's E0h as 00h, the keypad's Enter with the main Enter's scan
    // code), yet a key that starts nothing goes back as 10h gave it
    movb %ah, %cs:STATE(REMEMBERED_FUNCTION)
    pushfw
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
    cmpb $0x1C, %al
    jb 5f
    cmpb $0xE0, %al
    jne as_read
    testb %ah, %ah
    jz as_read                  // the character E0h itself
    movb $0, %al
    jmp 6f
5:  cmpb $0xE0, %ah             // the keypad's Enter or Ctrl-Enter
    jne control_key
    movb $0x1C, %ah
6:  std                         // marks the change; the interrupt return clears it
    jmp look_up

toggle:
    xorb $FLAG_MACROS_OFF, %cs:STATE(STATE_FLAGS)
    popw %cx
    popw %bx
    popw %ds                    // the same read waits for the next key
serve_again:                    // the request again, with its function
    movb %cs:STATE(REMEMBERED_FUNCTION), %ah
    jmp keyboard_filter

not_found:                      // the key goes to the program as it was read
    popw %cx
    pushfw
    popw %bx
    testb $DF_HIGH, %bh
    jz 8f
    testb %al, %al              // a grey key's 00h, or the keypad Enter's code
    jnz 7f
    movb $0xE0, %al
    jmp 8f
7:  movb $0xE0, %ah
8:  popw %bx
    popw %ds
    iretw

control_key:
    cld
look_up:                        // AX: the key word, DF set if it was changed
    pushw %ds
    pushw %bx
    pushw %cx
    // the player's own requests (on its own stack) get keys as read
    movw %ss, %bx
    movw %cs, %cx               // the player's own segment
    cmpw %cx, %bx
    je not_found
    ldsw %cs:STATE(PLAYBACK_CURSOR), %bx    // for DS: the data block segment
    movw $BLOCK_REGION, %bx     // the words before it reached through BX: a byte less each
    cmpw BLOCK_TOGGLE-BLOCK_REGION(%bx), %ax  // the toggle key word, tested first
    je toggle
    movw BLOCK_LENGTH-BLOCK_REGION(%bx), %cx
    shrw %cx                    // words in the declaration region
    jmp 6f
    // pass a declaration: its words up to its 0 word, or to the region's end
5:  cmpw $0, (%bx)
    leaw 2(%bx), %bx
    loopnz 5b
6:  jcxz not_found
    cmpw %ax, (%bx)             // only a declaration's first word is compared
    jne 5b
    movw %cs:STATE(OPTIONS), %cx    // CL the options, CH the state flags
    testb $FLAG_MACROS_OFF, %ch
    jnz not_found
    // start the macro at BX; the key is no longer needed
    movw %bx, %cs:STATE(PLAYBACK_CURSOR)
    orb $FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    xorw %ax, %ax
    cli
    movw %ax, %ds
    testb $DATA_FILE_OPTION_BREAK_OFF, %cl  // {BREAK}={OFF}: the vector stays
    movw BREAK_VECTOR, %ax      // the moves keep the test's flags
    movw %ax, %cs:STATE(PREVIOUS_BREAK)
    movw BREAK_VECTOR+2, %ax
    movw %ax, %cs:STATE(PREVIOUS_BREAK)+2
    jnz 7f
    movw $break_handler, BREAK_VECTOR
    movw %cs, BREAK_VECTOR+2
7:  sti
    // served as a read (AH from CH, its macros-off bit clear): the macro
    // key itself is never delivered
    xchgw %ax, %cx
    popw %cx
served:                         // AH: the function, bit 0 set for a check
    ldsw %cs:STATE(PLAYBACK_CURSOR), %bx    // the cursor, and the data block segment after it
    // the next word, at cursor+2, lies past the region (its last macro
    // lacks its 0 word) when cursor-2 >= L: as both are even, cursor > L
    cmpw BLOCK_LENGTH, %bx
    ja end_of_macro
    cmpw $0, 2(%bx)
    je end_of_macro
    sahf                        // CF: bit 0 of the function; ZF stays clear (bit 6)
    movw 2(%bx), %ax
    popw %bx
    popw %ds
    jnc 3f
    lretw $2                    // ZF clear, interrupts on; the saved flags dropped
3:  addw $2, %cs:STATE(PLAYBACK_CURSOR)
    iretw                       // the caller's own flags

end_of_macro:
    // put the previous break handler back only if the vector is still the
    // break handler: interrupts stay off from the test to the write, which
    // the break handler itself makes, called through the tested vector
    xorw %bx, %bx
    cli
    movw %bx, %ds
    cmpw $break_handler, BREAK_VECTOR
    jne 11f
    movw %cs, %bx
    cmpw %bx, BREAK_VECTOR+2
11: popw %bx                    // the flags stay those of the test
    popw %ds
    jne 12f
    int $0x1B
12: sti
    andb $~FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    jmp serve_again

    // Ctrl-Break while a macro plays with {BREAK}={ON}: drop the rest of the
    // macro and put the previous break handler back, without a test.
    // Interrupts stay off throughout; what it borrows it keeps in the break
    // scratch cells.
    .section .stretch.break, "ax"
    .globl break_handler
break_handler:
    cli
    andb $~FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    movw %ax, %cs:STATE(BREAK_SCRATCH)
    movw %ds, %cs:STATE(BREAK_SCRATCH)+2
    xorw %ax, %ax
    movw %ax, %ds
    movw %cs:STATE(PREVIOUS_BREAK), %ax
    movw %ax, BREAK_VECTOR
    movw %cs:STATE(PREVIOUS_BREAK)+2, %ax
    movw %ax, BREAK_VECTOR+2
    ldsw %cs:STATE(BREAK_SCRATCH), %ax      // AX, then DS after it
    iretw
