// The filter code stretch: the INT 16h entry with the whole keyboard
// filter, then the INT 1Bh break handler. Plain 8086 code on the caller's
// stack: at most three words of it beyond the interrupt frame, none but
// the frame while the previous handler reads. Every per-copy value lies in
// the resident state, reached through CS at fixed offsets, so the bytes
// are alike in every loaded copy (the already-installed test compares
// them). Interrupts stay enabled except while the 1Bh vector is read or
// written, and from there on to the answer (macro start) or the entry's
// sti (end of macro); the state flags change by single read-modify-write
// instructions, since the break handler may strike between any two. Past
// the stretch lies the one part of the filter that is not compared: what
// the first request after a Ctrl-Break that stopped a macro does.
#include "common/data_file_layout.h"
#include "player/resident/resident_layout.h"
#include "player/resident/key_map.inc"
#include "dos/pc.inc"
#include "dos/vectors.inc"

#if DATA_FILE_OPTION_BREAK_OFF != 1
#error "the macro start shifts the {BREAK}={OFF} bit out of the options byte's bit 0"
#endif

    .code16
    .arch i8086                 // 8086 instructions only; a conditional jump out of reach becomes two
    .section .stretch.entry, "ax"
    .globl keyboard_filter
keyboard_filter:                // in: AH the function; stack: the caller's frame
    sti
    // ORDER: 0 or 1 ready or off, 2 playing, 4 and up a break's word due or detached
    cmpb $FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    jae not_ready
    movb %ah, %cs:STATE(REMEMBERED_FUNCTION)    // the read's; a request passed on leaves it unused
    testb %ah, %ah
    jnz other_function
    pushfw
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
    cmpb $0x1C, %al             // ordinary typing leaves at once
    jb control_key
as_read:                        // in: AX the key for the caller; stack: the caller's frame
    iretw

pass_through:                   // in: the caller's registers; stack: the caller's frame, untouched
    ljmpw *%cs:STATE(PREVIOUS_KEYBOARD)
break_word_or_detached:         // in: AH the function, the state flags 4 and up; stack: the caller's frame
    jmp break_word_due


not_ready:                      // in: AH the function, ZF set when playing (else a break's word due, or detached); stack: the caller's frame
    ja break_word_or_detached
    movb %ah, %cs:STATE(REMEMBERED_FUNCTION)
    testb %ah, %cs:STATE(PLAYBACK_MASK)     // 0 and 1; with the switch 10h and 11h as well
    jnz pass_through
    pushw %bx
    jmp macro_served

other_function:                 // in: AH a function other than 0; stack: the caller's frame
    cmpb %ah, %cs:STATE(ENHANCED)   // 10h with the switch: the switch's value
    jne pass_through
    // read with 10h; a key is looked up in its function-0 form (the rule
    // of player/model/function_0_form.hpp: a grey key's E0h as 00h, the
    // keypad's Enter with the main Enter's scan code), yet a key that
    // starts nothing goes back as 10h gave it
    pushfw
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
    movw %ax, %cs:STATE(KEY_AS_READ)
    cmpb $0x1C, %al
    jb enhanced_control_key
    subb $0xE0, %al             // a grey key's E0h becomes 00h
    // as read: the keypad's slash (352Fh: no ASCII of 1Ch or more is looked up) and F0h (no byte to spare; the BIOSes seen give 00h)
    jnz key_as_read
    testb %ah, %ah
    jz key_as_read              // the character E0h itself
    jmp changed_key
enhanced_control_key:           // in: AX the key as 10h gives it, ASCII below 1Ch, KEY_AS_READ the same; stack: the caller's frame
    cmpb $0xE0, %ah             // the keypad's Enter or Ctrl-Enter
    jne changed_key
    movb $0x1C, %ah
    jmp changed_key

toggle:                         // in: nothing; stack: DS CX BX, the caller's frame
    xorb $FLAG_MACROS_OFF, %cs:STATE(STATE_FLAGS)
    popw %ds
    popw %cx
    popw %bx                    // the same read waits for the next key
serve_again:                    // in: the request again, with its function in REMEMBERED_FUNCTION; stack: the caller's frame
    movb %cs:STATE(REMEMBERED_FUNCTION), %ah
    jmp keyboard_filter

not_found:                      // in: KEY_AS_READ the key for the caller; stack: DS CX BX, the caller's frame
    popw %ds
key_back:                       // in: KEY_AS_READ the key for the caller; stack: CX BX, the caller's frame
    popw %cx
    popw %bx
key_as_read:                    // in: KEY_AS_READ the key for the caller; stack: the caller's frame
    movw %cs:STATE(KEY_AS_READ), %ax
    iretw

control_key:                    // in: AX the key word as function 0 gives it; stack: the caller's frame
    movw %ax, %cs:STATE(KEY_AS_READ)
changed_key:                    // in: AX the key to look up, KEY_AS_READ the key as read; stack: the caller's frame
    pushw %bx
    pushw %cx
    // A scan code whose bit is clear in the key map starts nothing and is
    // not the toggle key: the key goes back without the scan.
    key_map_bit
    testb %ch, %cs:STATE(KEY_MAP)(%bx)
    jz key_back
    pushw %ds

look_up:                        // in: AX the key to look up; stack: DS CX BX, the caller's frame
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
    jmp next_declaration
pass_declaration:               // in: BX a word to pass, CX words left (not 0), DS the data block; stack: DS CX BX, the caller's frame
    cmpw $0, (%bx)
    leaw 2(%bx), %bx
    loopnz pass_declaration
next_declaration:               // in: BX a declaration's first word, CX words left, DS the data block; stack: DS CX BX, the caller's frame
    jcxz not_found
    cmpw %ax, (%bx)             // only a declaration's first word is compared
    jne pass_declaration
macro_start:                    // in: BX the macro key word's place; stack: DS CX BX, the caller's frame
    movw %cs:STATE(OPTIONS), %cx    // ORDER: CL the options, CH the state flags (0 or 1 here)
    testb %ch, %ch
    jnz not_found               // macros off
    // the key is no longer needed
    movw %bx, %cs:STATE(PLAYBACK_CURSOR)
    orb $FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    xorw %ax, %ax
    cli
    movw %ax, %ds
    shrb %cl                    // CF: {BREAK}={OFF}, the vector stays
    vector_read BREAK_VECTOR, %cs:STATE(PREVIOUS_BREAK)    // the moves keep the shift's carry
    jc break_vector_set
    vector_point BREAK_VECTOR, $break_handler
break_vector_set:               // in: interrupts off, CH 0; stack: DS CX BX, the caller's frame
    // served as a read (AH from CH, 0): the macro key itself is never
    // delivered; interrupts come back with the caller's flags
    xchgw %ax, %cx
    popw %ds
    popw %cx
macro_served:                   // in: AH the function, bit 0 set for a check; stack: BX, the caller's frame
    pushw %ds
served:                         // in: AH the function, bit 0 set for a check; stack: DS BX, the caller's frame
    ldsw %cs:STATE(PLAYBACK_CURSOR), %bx    // ORDER: the cursor, and the data block segment after it
    // the next word, at cursor+2, lies past the region (its last macro
    // lacks its 0 word) when cursor-2 >= L: as both are even, cursor > L
    cmpw BLOCK_LENGTH, %bx
    ja end_of_macro
    movw 2(%bx), %bx
    testw %bx, %bx
    je end_of_macro             // AX still the caller's, for a check passed on
    sahf                        // CF: bit 0 of the function; ZF clear (bit 6)
    xchgw %ax, %bx
    popw %ds
    popw %bx
    jnc playback_read
playback_check:                 // in: AX the next word, ZF clear; stack: the caller's frame
    lretw $2                    // interrupts on; the saved flags dropped
playback_read:                  // in: AX the next word; stack: the caller's frame
    addw $2, %cs:STATE(PLAYBACK_CURSOR)
    iretw                       // the caller's own flags

end_of_macro:                   // in: AX the caller's; stack: DS BX, the caller's frame
    // put the previous break handler back only if the vector is still the
    // break handler: interrupts stay off from the test to the write, which
    // the break handler itself makes, called through the tested vector.
    // Playing ends first, so that the handler leaves no break's word due.
    xorw %bx, %bx
    cli
    andb $~FLAG_PLAYING, %cs:STATE(STATE_FLAGS)
    movw %bx, %ds
    vector_test_ours BREAK_VECTOR, $break_handler, %bx
    popw %ds                    // the flags stay those of the test
    popw %bx
    jne break_handler_gone
    int $0x1B
break_handler_gone:             // in: interrupts off, the vector no longer the break handler; stack: the caller's frame
    jmp serve_again             // which enables interrupts again

    // Ctrl-Break while a macro plays with {BREAK}={ON}: drop the rest of the
    // macro and put the previous break handler back, without a test. The
    // BIOS stores the key word 0000h about this break (before or after
    // calling here): the first request after it takes the word out of the
    // way. Interrupts stay off throughout; what it borrows it keeps in the
    // break scratch cells.
    .section .stretch.break, "ax"
    .globl break_handler
break_handler:                  // in: any registers; stack: the interrupt frame
    cli
    // ORDER: playing (nothing else set) becomes a break's word due; the
    // end of a macro, which has cleared playing, calls here and leaves 0
    shlb %cs:STATE(STATE_FLAGS)
    movw %ax, %cs:STATE(BREAK_SCRATCH)
    movw %ds, %cs:STATE(BREAK_SCRATCH)+2
    xorw %ax, %ax
    movw %ax, %ds
    vector_put_back BREAK_VECTOR, %cs:STATE(PREVIOUS_BREAK)
    ldsw %cs:STATE(BREAK_SCRATCH), %ax      // ORDER: AX, then DS after it
    iretw

    // The first request after a Ctrl-Break stopped a macro: if the previous
    // handler has the BIOS's 0000h word waiting, it is read and dropped, so
    // that neither the program nor DOS (whose console turns it into Ctrl-C)
    // meets the break the macro took. Then the request is served from the
    // entry as it came. Only a check and that one read go to the previous
    // handler first; a detached filter passes everything on.
    .section .text.break_word, "ax"
    .globl break_word_due
break_word_due:                 // in: AH the function, the state flags 4 and up; stack: the caller's frame
    testb $FLAG_DETACHED, %cs:STATE(STATE_FLAGS)
    jz take_break_word
    ljmpw *%cs:STATE(PREVIOUS_KEYBOARD)
take_break_word:                // in: AX the caller's, a break's word due; stack: the caller's frame
    movw %ax, %cs:STATE(KEY_AS_READ)
    movb $1, %ah
    pushfw
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
    jz break_word_gone          // nothing waits
    testw %ax, %ax
    jnz break_word_gone         // a key of the user's: the BIOS left no word
    pushfw                      // AH 0: the read takes it
    lcallw *%cs:STATE(PREVIOUS_KEYBOARD)
break_word_gone:                // in: KEY_AS_READ the caller's AX; stack: the caller's frame
    andb $~FLAG_BREAK_WORD, %cs:STATE(STATE_FLAGS)
    movw %cs:STATE(KEY_AS_READ), %ax
    jmp keyboard_filter
    .globl break_word_end
break_word_end:                 // in: not entered: the end of the filter's code
