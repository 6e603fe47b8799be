// RECORD's closing words: how many macros went into which source, or that
// none was recorded, and the notes on the macros (the writer's notes pass
// prints one for each); the assembly of recorder/record_summary.cpp.
#include "record.inc"

    .code16
    .arch i8086
    .section .text.summary, "ax"

    // The note on the macro in hand (the writer's note_... fields).
    .globl print_note
print_note:                     // in: the note; out: its lines printed; uses: AX BX CX DX SI DI
    movw note_key, %ax
    call key_named
    movw $text_unnamed_macro, %dx
    jc print_text
    cmpb $0, note_dropped
    je note_replaced_key
    call print_note_key
    movw $text_dropped, %dx
    jmp print_text
note_replaced_key:              // in: the macro was written
    cmpb $0, note_replaced
    je note_defined_key
    call print_note_key
    movw $text_replaced, %dx
    call print_text
note_defined_key:               // in: as at note_replaced_key
    cmpb $0, note_defined_before
    je note_other_layout_keys
    call print_note_key
    movw $text_defined_before, %dx
    call print_text
note_other_layout_keys:         // in: as at note_replaced_key
    movw note_other_layout, %bx
    movw $text_other_layout, %si
    call print_note_count
    movw note_left_out, %bx
    movw $text_left_out, %si
    // on into print_note_count
print_note_count:               // in: BX a count of keys, SI the text after it; out: {KEY}: n keys and the text printed, unless n is 0; uses: AX BX CX DX DI
    testw %bx, %bx
    jz note_count_done
    call print_note_key
    movw $text_key_one, %dx
    cmpw $1, %bx
    je note_count_text
    movb $':', %al
    call print_character
    movb $' ', %al
    call print_character
    xchgw %ax, %bx
    call print_decimal
    movw $text_keys, %dx
note_count_text:                // in: DX the count's text
    call print_text
    movw %si, %dx
    jmp print_text
note_count_done:                // in: nothing to say
    ret

print_note_key:                 // in: the note; out: {its key} printed; uses: AX CX DX DI
    movw note_key, %ax
    jmp print_key

    // Nothing to write: the notes, then "No macro recorded.".
    .globl print_nothing_recorded
print_nothing_recorded:         // in: the recording, no defined keys; out: the notes and the line printed; uses: AX BX CX DX SI DI
    movb $WRITE_NOTES, writer_mode
    call write_macros
    movw $text_nothing, %dx
    jmp print_text

    // The source was written: the count, its name, the notes.
    .globl print_summary
print_summary:                  // in: AX the macros written, the recording, the defined keys; out: the summary printed; uses: AX BX CX DX SI DI
    pushw %ax
    call print_decimal
    popw %ax
    movw $text_macro_recorded, %dx
    cmpw $1, %ax
    je summary_count_said
    movw $text_macros_recorded, %dx
summary_count_said:             // in: DX the text after the count
    call print_text
    movw $source_name, %si
    call print_name
    movw $text_quote_end, %dx
    call print_text
    movb $WRITE_NOTES, writer_mode
    call write_macros
    ret
