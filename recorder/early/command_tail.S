// RECORD's command tail: SOURCE [/E] [/L:NAME] [program [arguments]].
// Blanks alone separate words; switches stand before the program's name
// (after it every word is the program's); the tail's first character is
// the separator after RECORD's own name. The assembly of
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
tail_switch:                    // in: DI the switch, CX its length, SI past it
    movb 1(%di), %al
    call capital
    cmpw $2, %cx
    jne learn_switch
    cmpb $'E', %al
    jne bad_switch
    movb $0x10, hook_extended
    jmp tail_word
learn_switch:                   // in: AL the switch's letter, CX its length
    cmpw $3, %cx
    jbe bad_switch
    cmpb $'L', %al
    jne bad_switch
    cmpb $':', 2(%di)
    jne bad_switch
    pushw %bx
    pushw %dx
    pushw %si
    leaw 3(%di), %si
    subw $3, %cx
    call learn_key_named
    popw %si
    popw %dx
    popw %bx
    testw %ax, %ax
    jz bad_learn_key
    movw %ax, hook_learn_key
    jmp tail_word
bad_switch:                     // in: a switch other than /E or /L:
    movb $TAIL_BAD_SWITCH, %al
    ret
bad_learn_key:                  // in: /L: names no macro key
    movb $TAIL_BAD_LEARN_KEY, %al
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
