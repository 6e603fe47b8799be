// RECORD's command tail: SOURCE [/E] [/L:NAME] [program [arguments]].
// Blanks alone separate words; switches stand before the program's name
// (after it every word is the program's), apart or written together
// (/E/L:F1), /L: once only; the tail's first character is the separator
// after RECORD's own name. The assembly of
// recorder/record_tail.cpp.
#include "record.inc"

    .code16
    .arch i8086

    .section .early.bss, "aw", @nobits
    .globl tail_source, tail_source_length, tail_program, tail_program_length
    .globl tail_arguments, tail_arguments_length
tail_source:    .word 0
tail_program:   .word 0
tail_arguments: .word 0         // the program's tail, from the blank after its name
tail_source_length: .byte 0
tail_program_length: .byte 0
tail_arguments_length: .byte 0
learn_key_given: .byte 0
learn_name:     .skip LONGEST_KEY_NAME

    .section .early.text.command_tail, "ax"

    .globl read_record_tail
read_record_tail:               // in: the PSP's tail; out: AL the TAIL_..., the tail_... texts, hook_learn_key and hook_extended set; uses: AX BX CX DX SI DI
    movw $PSP_TAIL_TEXT, %si
    movb PSP_TAIL_LENGTH, %bl
    xorb %bh, %bh
    addw %si, %bx               // BX: the tail's end
    incw %si                    // past the separator
    xorb %dl, %dl               // DL: a word was read
tail_word:                      // in: SI in the tail, BX its end, DL a word seen
    call skip_blanks
    cmpw %bx, %si
    jae tail_read_all
    movw %si, %di               // DI: the word
word_end:                       // in: SI in the word
    cmpw %bx, %si
    jae word_found
    cmpb $BLANK, (%si)
    je word_found
    incw %si
    jmp word_end
word_found:                     // in: DI the word, SI past it
    movb $1, %dl
    movw %si, %cx
    subw %di, %cx               // CX: its length
    cmpb $'/', (%di)
    je tail_switch
    cmpb $0, tail_source_length
    jne program_word
    movw %di, tail_source
    movb %cl, tail_source_length
    jmp tail_word
program_word:                   // in: DI the program's name, CX its length, SI past it
    movw %di, tail_program
    movb %cl, tail_program_length
    movw %si, tail_arguments
    subw %si, %bx
    movb %bl, tail_arguments_length
    jmp tail_run
tail_switch:                    // in: DI the word, CX its length, SI past it
    // one switch from each "/" to the next
    pushw %bx
    pushw %si
    movw %di, %si
    addw %cx, %di               // DI: the word's end
next_switch:                    // in: SI at a "/", DI the word's end; stack: SI BX, the return address
    incw %si
    movw %si, %bx
switch_end:                     // in: BX in the switch; stack: as at next_switch
    cmpw %di, %bx
    jae switch_found
    cmpb $'/', (%bx)
    je switch_found
    incw %bx
    jmp switch_end
switch_found:                   // in: SI the switch, BX past it; stack: as at next_switch
    movw %bx, %cx
    subw %si, %cx               // CX: its length
    movb (%si), %al
    call capital
    cmpw $1, %cx
    jne learn_switch
    cmpb $'E', %al
    jne switches_refused
    movb $0x10, hook_extended
    jmp switch_taken
learn_switch:                   // in: SI the switch, AL its letter as a capital, CX its length
    cmpw $2, %cx
    jbe switches_refused
    cmpb $'L', %al
    jne switches_refused
    cmpb $':', 1(%si)
    jne switches_refused
    movb $TAIL_REPEATED_LEARN_KEY, %al
    cmpb $0, learn_key_given
    jne switch_verdict
    movb $1, learn_key_given
    pushw %bx
    pushw %dx
    pushw %di
    incw %si
    incw %si
    decw %cx
    decw %cx
    call learn_key_named
    popw %di
    popw %dx
    popw %bx
    movw %ax, hook_learn_key
    testw %ax, %ax
    movb $TAIL_BAD_LEARN_KEY, %al
    jz switch_verdict
switch_taken:                   // in: BX past the switch; stack: as at next_switch
    movw %bx, %si
    cmpw %di, %si
    jb next_switch
    popw %si
    popw %bx
    jmp tail_word
switches_refused:               // in: a switch other than /E or /L:; stack: as at next_switch
    movb $TAIL_BAD_SWITCH, %al
switch_verdict:                 // in: AL the verdict; stack: as at next_switch
    popw %si
    popw %bx
    ret
tail_read_all:                  // in: DL a word seen
    movb $TAIL_USAGE, %al
    testb %dl, %dl
    jz tail_verdict
    movb $TAIL_NO_SOURCE, %al
    cmpb $0, tail_source_length
    je tail_verdict
tail_run:                       // in: a source named
    movb $TAIL_RUN, %al
tail_verdict:                   // in: AL the verdict
    ret

skip_blanks:                    // in: SI a place, BX the tail's end; out: SI at the first character from there that is no blank, or BX
    cmpw %bx, %si
    jae blanks_skipped
    cmpb $BLANK, (%si)
    jne blanks_skipped
    incw %si
    jmp skip_blanks
blanks_skipped:                 // in: SI past the blanks
    ret

capital:                        // in: AL a character; out: AL as a capital when it is a small letter
    cmpb $'a', %al
    jb capital_made
    cmpb $'z', %al
    ja capital_made
    subb $0x20, %al
capital_made:                   // in: AL the answer
    ret

    // /L:NAME, the name without braces in either case: a key a macro can
    // be defined on.
learn_key_named:                // in: SI the name, CX its length (not 0); out: AX its key word, 0 when it names no macro definable key; uses: BX CX DX SI DI
    cmpw $LONGEST_KEY_NAME, %cx
    ja learn_key_refused
    movw $learn_name, %di
    pushw %cx
learn_name_character:           // in: SI the name's next character, DI its place, CX those left; stack: the length, the return address
    lodsb
    call capital
    stosb
    loop learn_name_character
    popw %cx
    movw $learn_name, %si
    call named_key_word
    cmpb $LAST_MACRO_ASCII, %al
    jbe learn_key_answered
learn_key_refused:              // in: a name no macro key has
    xorw %ax, %ax
learn_key_answered:             // in: AX the answer
    ret
