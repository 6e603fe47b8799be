// After a failed write: what failed, and another name for the source until
// one can be written or the user gives the recording up; and the forming
// of a source's name from a text, which the command tail uses too.
#include "record.inc"
#include "dos/file_name.inc"

    .code16
    .arch i8086

    .section .kept.variables, "aw"
    .globl source_name
source_name:    .skip FILE_NAME_ROOM

// Line input (room, count, characters, CR) takes the output buffer, which
// holds nothing between two attempts at writing.
#define typed io
    .if 2 + LONGEST_TYPED_NAME + 1 > IO_BLOCK
    .error "a typed line does not fit the output buffer"
    .endif

    .section .rodata.failure_openings, "a"
    // The report's opening text by FAILURE_..., from FAILURE_READ on.
failure_openings:
    .word text_cannot_read, text_cannot_write, text_cannot_write
    .word text_cannot_write, text_cannot_replace, text_cannot_replace

    .section .text.dialogue, "ax"

    .globl report_failure
report_failure:                 // in: AL the FAILURE_... (not none); out: what failed printed, with the source's name; uses: AX BX CX DX SI DI
    cmpb $FAILURE_CREATE, %al
    je report_create
    cmpb $FAILURE_NO_COPY_NAME, %al
    je report_no_copy_name
    pushw %ax
    xorb %ah, %ah
    subw $FAILURE_READ, %ax
    shlw %ax
    xchgw %ax, %bx
    movw failure_openings(%bx), %dx
    call print_source_name
    popw %ax
    movw $text_disk_full, %dx
    cmpb $FAILURE_FULL, %al
    je failure_said
    movw $text_critical, %dx
    cmpb $FAILURE_CRITICAL, %al
    je failure_said
    movw $text_quote_end, %dx
failure_said:                   // in: DX the report's end
    jmp print_text
report_create:                  // in: the temporary copy could not be created
    movw $text_cannot_create_copy, %dx
    call print_temporary_name
    movw $text_copy_for, %dx
    call print_source_name
    movw $text_quote_end, %dx
    jmp print_text
report_no_copy_name:            // in: every name the copy may take is taken
    movw $text_no_copy_name, %dx
    call print_source_name
    movw $text_copy_names_taken, %dx
    movb $'$', %al              // the first name tried, then the last
    call print_copy_name
    movw $text_to, %dx
    movb $LAST_NUMBERED_COPY, %al
    call print_copy_name
    movw $text_quote_end, %dx
    jmp print_text

print_source_name:              // in: DX a text; out: it and the source's name printed; uses: AX CX DX SI DI
    movw $source_name, %si
    jmp print_text_name

print_copy_name:                // in: DX a text, AL the last character the temporary name is to have; out: the text and that name printed; uses: AX CX DX SI DI
    movw $temporary_name, %di
    pushw %ax
    xorb %al, %al
    movw $TEMPORARY_NAME_ROOM, %cx
    repne scasb
    popw %ax
    movb %al, -2(%di)
    // on into print_temporary_name
print_temporary_name:           // in: DX a text; out: it and the temporary copy's name printed; uses: AX CX DX SI DI
    movw $temporary_name, %si
    jmp print_text_name

    // True when standard input is a file read to its end: its answers
    // have run out.
input_ended:                    // in: nothing; out: CF set when standard input is a file with nothing left to read; uses: AX BX DX
    dos_device_information $0
    jc input_goes_on
    testb $0x80, %dl            // a device
    jnz input_goes_on
    dos_input_status $0
    jc input_goes_on
    testb %al, %al
    jnz input_goes_on
    stc
    ret
input_goes_on:                  // in: standard input has answers, or may
    clc
    ret

    // Another name typed, blanks around it dropped; Enter alone asks
    // whether to give up, and only Y gives up.
    .globl ask_other_name
ask_other_name:                 // in: nothing; out: CF clear and source_name formed from the name typed (as DOS names it), CF set when the user gives up or standard input has no answer left; uses: AX BX CX DX SI DI
    movw $text_ask_name, %dx
    call print_text
    call input_ended
    jnc ask_typed
    movw $text_line_end, %dx    // as Enter, then yes
    call print_text
    movw $text_ask_give_up, %dx
    call print_text
    jmp input_given_up
ask_typed:                      // in: the question asked
    movb $LONGEST_TYPED_NAME + 1, typed
    dos_line_input $typed
    movw $text_line_feed, %dx   // line input has echoed the CR
    call print_text
    movw $typed + 2, %si
    movb typed + 1, %cl
    xorb %ch, %ch
    jcxz nothing_typed
leading_blank:                  // in: SI the text, CX its length
    cmpb $BLANK, (%si)
    jne trailing_blank
    incw %si
    loop leading_blank
    jmp nothing_typed
trailing_blank:                 // in: SI the text from its first non-blank, CX its length
    movw %si, %bx
    addw %cx, %bx
    cmpb $BLANK, -1(%bx)
    jne name_typed
    loop trailing_blank
name_typed:                     // in: SI the name, CX its length (not 0)
    movw $source_name, %di
    movw $source_extension, %bx
    call form_file_name
    movw $source_name, %si
    call to_dos_name
    clc
    ret
nothing_typed:                  // in: no name typed
    movw $text_ask_give_up, %dx
    call print_text
    call input_ended
    jc input_given_up
    dos_read_key
    pushw %ax
    call print_character
    movw $text_line_end, %dx
    call print_text
    popw %ax
    cmpb $'Y', %al
    je given_up
    cmpb $'y', %al
    jne ask_other_name
given_up:                       // in: the user gives the recording up
    stc
    ret
input_given_up:                 // in: standard input has no answer left
    movw $text_line_end, %dx
    call print_text
    stc
    ret

    .globl form_file_name
form_file_name:                 // in: DI the name's room, SI the text, CX its length, BX the extension; out: the name zero-terminated, the extension added when the text holds no "."; uses: AX CX SI DI
    form_file_name_from_text
