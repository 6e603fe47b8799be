// What RECORD prints with: texts, characters, numbers, a key's name in
// braces, a file's name; and the end of RECORD, which stays in memory when
// a program has kept the keyboard vector above its hook.
#include "record.inc"
#include "dos/quoted_name.inc"
#include "dos/decimal.inc"

    .code16
    .arch i8086

    .section .bss.after_run, "aw", @nobits
decimal_text:   .skip 6         // up to "65,535"
decimal_end:    .skip 1

    .section .kept.variables, "aw"
    .globl detached
detached:       .byte 0         // a program kept the vector above the hook

    .section .text.console, "ax"

    .globl print_text
print_text:                     // in: DX a "$"-terminated text; out: it printed; uses: AX
    dos_print_string
    ret

    .globl print_character
print_character:                // in: AL a character; out: it printed; uses: AX DX
    movb %al, %dl
    dos_print_char
    ret

    .globl print_decimal
print_decimal:                  // in: AX the number; out: it printed in decimal, a comma before its last three digits; uses: AX BX CX DX DI
    decimal_text_at decimal_end
    jmp print_text

    // {NAME} of a key that has a name.
    .globl print_key
print_key:                      // in: AX the key word; out: its name printed in braces; uses: AX CX DX DI
    call key_name
    pushw %si
    movw $found_name, %si
    movb $'{', %al
print_key_character:            // in: AL the next character, SI the name's next one, CX the name's characters left; stack: SI, the return address
    call print_character
    jcxz print_key_closed
    lodsb
    decw %cx
    jmp print_key_character
print_key_closed:               // in: the name printed; stack: SI, the return address
    popw %si
    movb $'}', %al
    jmp print_character

    // A text, a name in quotes and the line's end: "Cannot run "...".
    .globl print_named_line
print_named_line:               // in: DX the text, SI the name; out: both printed, and the quote's end and the line's; uses: AX CX DX SI DI
    call print_text_name
    movw $text_quote_end, %dx
    jmp print_text

    .globl print_text_name
print_text_name:                // in: DX a text, SI a name; out: both printed; uses: AX CX DX SI DI
    call print_text
    // on into print_name
    // A name as the texts quote it: a source's, a copy's, a program's.
    .globl print_name
print_name:                     // in: SI the name, zero-terminated within TEMPORARY_NAME_ROOM characters; out: it printed; uses: AX CX DX SI DI
    print_quoted_name name_printed, name_printed, , TEMPORARY_NAME_ROOM
name_printed:                   // in: the name printed (or, unterminated, nothing)
    ret

    // The exit code in AL; the block stays while a program above the hook
    // leads every key request into it.
    .globl end_record
end_record:                     // in: AL the exit code; out: does not return
    cmpb $0, detached
    jne stay_in_memory
    dos_terminate
stay_in_memory:                 // in: AL the exit code
    dos_keep $record_paragraphs
