// Recorded macros to source text, a pass at a time: each macro as {KEY},
// its key's name, the comment, {START}, the body, {STOP}; the assembly of
// recorder/source_writer.cpp. A pass puts the text into the output buffer
// (WRITE_PUT), prints each macro's note (WRITE_NOTES), or only counts.
// The recording lies from hook_buffer to recording_end: a macro key word,
// its key words, a 0 word, one macro after another.
#include "record.inc"

// What a body key word stands as (body_form's BL).
#define FORM_CHARACTER 0
#define FORM_NAME 1
#define FORM_OTHER_LAYOUT 2
#define FORM_LEFT_OUT 3

    .code16
    .arch i8086

    .section .kept.variables, "aw"
    .globl recording_end
recording_end:  .word 0         // past the recording's last word

    .section .bss.after_run, "aw", @nobits
    .globl writer_mode, note_key, note_other_layout, note_left_out, note_replaced, note_defined_before
    .globl note_dropped
writer_mode:    .byte 0
column:         .byte 0         // of the body line being put
written:        .word 0
    // The note on the macro in hand, as MacroNote has it.
note_key:       .word 0
note_other_layout: .word 0
note_left_out:  .word 0
note_replaced:  .byte 0
note_defined_before: .byte 0
note_dropped:   .byte 0

    .section .text.writer, "ax"

    // Every macro but one whose key a later macro records again; the
    // note of each is printed in the notes pass.
    .globl write_macros
write_macros:                   // in: writer_mode, the recording, the defined keys; out: AX the macros written (or that would be); uses: BX CX DX SI DI
    movw $0, written
    movw $hook_buffer, %si
macro_at:                       // in: SI a macro's key word, or recording_end
    cmpw recording_end, %si
    jae macros_done
    call recorded_elsewhere
    jc next_written_macro
    movw (%si), %ax
    movw %ax, note_key
    xorw %ax, %ax
    movw %ax, note_other_layout
    movw %ax, note_left_out
    call defined_before
    movb %al, note_defined_before
    call writable
    sbbb %al, %al               // CF: dropped
    movb %al, note_dropped
    jnz macro_noted
    incw written
    testb $WRITE_PUT | WRITE_NOTES, writer_mode
    jz next_written_macro       // a count: the bodies need no walk
    call write_macro
macro_noted:                    // in: SI the macro's key word
    testb $WRITE_NOTES, writer_mode
    jz next_written_macro
    pushw %si
    call print_note
    popw %si
next_written_macro:             // in: SI the macro's key word
    call next_macro
    jmp macro_at
macros_done:                    // in: nothing
    movw written, %ax
    ret

    .globl next_macro
next_macro:                     // in: SI a macro's key word; out: SI past its closing 0 word (or at recording_end); uses: AX CX DI
    movw recording_end, %cx
    subw %si, %cx
    jbe next_macro_found
    shrw %cx
    movw %si, %di
    xorw %ax, %ax
    repne scasw
    movw %di, %si
next_macro_found:               // in: SI where the next macro begins
    ret

    // A later recording of the key wins; an earlier one is noted.
recorded_elsewhere:             // in: SI a macro's key word; out: CF set when a later macro has the same key, else note_replaced 1 when an earlier one has it; uses: AX BX CX DX DI
    pushw %si
    movw %si, %dx
    movw (%si), %bx
    movb $0, note_replaced
    movw $hook_buffer, %si
other_macro:                    // in: SI a macro, DX the one in hand, BX its key; stack: SI, the return address
    cmpw recording_end, %si
    jae no_later
    cmpw %dx, %si
    je other_passed
    cmpw (%si), %bx
    jne other_passed
    cmpw %dx, %si
    ja later
    movb $1, note_replaced
other_passed:                   // in: SI a macro looked at; stack: SI, the return address
    call next_macro
    jmp other_macro
later:                          // in: a later macro with the key; stack: SI, the return address
    popw %si
    stc
    ret
no_later:                       // in: none later has it; stack: SI, the return address
    popw %si
    clc
    ret

defined_before:                 // in: SI a macro's key word; out: AL 1 when the existing source defines its key, else 0; uses: CX DI
    movw (%si), %ax
    call key_named
    jc not_defined
    movb %cl, %al
    movw $defined_keys, %di
    movb defined_count, %cl
    xorb %ch, %ch
    jcxz not_defined
    repne scasb
    jne not_defined
    movb $1, %al
    ret
not_defined:                    // in: the key is not among them
    movb $0, %al
    ret

    // Written when the key has a name and some key of the body a form.
writable:                       // in: SI a macro's key word; out: CF set when the macro is dropped; uses: AX BX CX DX DI
    pushw %si
    lodsw
    call key_named
    jc not_writable
body_word:                      // in: SI the body's next word; stack: SI, the return address
    cmpw recording_end, %si
    jae not_writable
    lodsw
    testw %ax, %ax
    jz not_writable
    call body_form
    cmpb $FORM_LEFT_OUT, %bl
    je body_word
    popw %si
    clc
    ret
not_writable:                   // in: nothing stands in the source; stack: SI, the return address
    popw %si
    stc
    ret

    // What a body key word stands as: the character itself when the
    // character table gives it exactly this key word, else its name, else
    // the character of another layout, else nothing.
body_form:                      // in: AX the key word; out: BL its FORM_..., for FORM_NAME CX its entry's number; uses: BX CX DX DI
    cmpb $'{', %al
    je not_as_character
    cmpb $FIRST_BODY_CHARACTER, %al
    jb no_character
    cmpb $LAST_BODY_CHARACTER, %al
    ja no_character
    cmpb $DEL_CHARACTER, %al
    je no_character
    // a body character: the scan code the table gives it, 0 off the keyboard
    xorb %bl, %bl
    cmpb $FIRST_KEYBOARD_CHARACTER, %al
    jb scan_known
    cmpb $LAST_KEYBOARD_CHARACTER, %al
    ja scan_known
    pushw %ax
    cmpb $LAST_IN_SCAN_TABLE, %al
    jbe scan_place
    subb $FOLDED_AWAY, %al      // the small letters and { | } on their capitals' keys
    cmpb $TILDE - FOLDED_AWAY, %al
    jne scan_place
    movb $LAST_IN_SCAN_TABLE, %al   // and ~ on the key of `
scan_place:                     // in: AL the character's place in the table
    movw $keyboard_scans - FIRST_KEYBOARD_CHARACTER, %bx
    xlatb
    movb %al, %bl
    popw %ax
scan_known:                     // in: BL the scan code the table gives the character
    cmpb %bl, %ah
    movb $FORM_CHARACTER, %bl
    je form_found
not_as_character:               // in: AL a character of another scan code, or "{"
    call key_named
    movb $FORM_NAME, %bl
    jnc form_found
    movb $FORM_OTHER_LAYOUT, %bl
    ret
no_character:                   // in: AL no character a body holds
    call key_named
    movb $FORM_NAME, %bl
    jnc form_found
    movb $FORM_LEFT_OUT, %bl
form_found:                     // in: BL the form
    ret

write_macro:                    // in: SI a macro's key word, its key named; out: its definition put, the note's counts added; uses: AX BX CX DX DI
    pushw %si
    movw $piece_macro_head, %dx
    call put_text
    lodsw
    call key_name
    call put_found_braced
    movw $piece_macro_comment, %dx
    call put_text
    movb $0, column
body_key:                       // in: SI the body's next word; stack: SI, the return address
    cmpw recording_end, %si
    jae body_done
    lodsw
    testw %ax, %ax
    jz body_done
    call put_body_key
    jmp body_key
body_done:                      // in: the body put; stack: SI, the return address
    cmpb $0, column
    je body_closed
    call put_line_end
body_closed:                    // in: the body's last line ended; stack: SI, the return address
    movw $piece_macro_end, %dx
    call put_text
    popw %si
    ret

put_body_key:                   // in: AX a body key word; out: its form put, the note's counts added; uses: AX BX CX DX DI
    call body_form
    cmpb $FORM_LEFT_OUT, %bl
    je body_left_out
    cmpb $FORM_OTHER_LAYOUT, %bl
    jne body_counted
    incw note_other_layout
body_counted:                   // in: BL the form, not left out
    testb $WRITE_PUT, writer_mode
    jz body_key_done            // the notes need only the counts
    cmpb $FORM_NAME, %bl
    je body_name
    cmpb $FORM_CHARACTER, %bl
    je body_character
    cmpb $'{', %al              // another layout's
    jne body_character
    movb %al, found_name        // "{" opens a name: it stands as one
    movw $1, %cx
    jmp body_braced
body_character:                 // in: AL the character
    movw $1, %cx
    call line_room
    jmp put_byte
body_left_out:                  // in: a key with neither a name nor a character
    incw note_left_out
body_key_done:                  // in: nothing to put
    ret
body_name:                      // in: AX the key word, CX its entry's number
    pushw %ax
    call entry_name
    call body_braced
    popw %ax
    cmpw $ENTER_KEY, %ax        // a line break stores nothing: one after each {ENTER}
    jne body_name_put
    call put_line_end
body_name_put:                  // in: the name put
    ret
body_braced:                    // in: found_name and CX a name; out: {name} put on the body line; uses: AX CX DX
    pushw %cx
    incw %cx
    incw %cx
    call line_room
    popw %cx
    // on into put_found_braced
put_found_braced:               // in: found_name and CX a name; out: {name} put; uses: AX CX DX
    movb $'{', %al
    call put_byte
    movw $found_name, %dx
put_found_character:            // in: DX the next character, CX the characters left
    jcxz put_found_closed
    xchgw %dx, %si
    lodsb
    xchgw %dx, %si
    call put_byte
    loop put_found_character
put_found_closed:               // in: the name put
    movb $'}', %al
    jmp put_byte

    // A piece that would carry the line past its width starts a new one.
line_room:                      // in: CX the piece's width; out: CR LF put first when it would not fit, the column past the piece; uses: DX
    movb column, %dl
    testb %dl, %dl
    jz line_fits
    addb %cl, %dl
    cmpb $BODY_LINE_WIDTH, %dl
    jbe line_fits
    pushw %ax
    call put_line_end
    popw %ax
line_fits:                      // in: the piece starts the line or fits on it
    addb %cl, column
    ret

put_line_end:                   // in: nothing; out: CR LF put, the column 0; uses: AX DX
    movb $0, column
    movw $piece_line_end, %dx
    // on into put_text
    .globl put_text
put_text:                       // in: DX a "$"-terminated piece of text; out: it put; uses: AX DX
    xchgw %dx, %si
put_text_character:             // in: SI the next character; stack: the return address
    lodsb
    cmpb $'$', %al
    je put_text_done
    call put_byte
    jmp put_text_character
put_text_done:                  // in: SI past the "$"
    xchgw %dx, %si
    ret
