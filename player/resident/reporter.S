// The message printing routines, the message reporter with its two DOS
// error mappings, and the plain end. Every routine here expects DS = ES =
// the player's segment and DF clear, and may change AX BX CX DX SI DI.
#include "player/resident/resident_layout.h"
#include "player/resident/message_numbers.h"
#include "dos/requests.inc"
#include "dos/quoted_name.inc"

    .code16
    .arch i8086
    .section .text.print_routines, "ax"

    // DX: a "$"-terminated text.
    .globl print_text
print_text:                     // in: DX the "$"-terminated text; uses: AX
    dos_print_string
    ret

    // DL: a character.
print_char:                     // in: DL the character; uses: AX
    dos_print_char
    ret

    // SI: a name. A quote, the name up to its zero byte and a closing quote
    // with the line end; CF set when no zero byte lies within the first
    // QUOTED_NAME_LIMIT characters (only the opening quote is printed then).
print_name:                     // in: SI the name, DS = ES, DF clear; out: CF as above; uses: AX CX DX SI DI
    movb $'"', %dl
    call print_char
    print_quoted_name name_done, name_closed, "call print_char"
name_closed:                    // in: the name printed; its closing quote and line end follow; stack: the return address
    movw $quote_line_end, %dx
    call print_text             // DOS 09h leaves CF clear
    clc
name_done:                      // in: CF the name lacked its zero byte; stack: the return address
    ret

    .section .text.reporter, "ax"

    // AL: a message number; SI: the name, for a message that names one.
    // Sets bit 7 of the exit-code byte, prints the text, the name in quotes
    // where the message names a file, and a blank line. Always returns.
    .globl report
report:                         // in: AL the message number, SI a name or anything; uses: AX BX CX DX SI DI
    orb $0x80, STATE(EXIT_CODE)
    movb %al, %cl
    cbw
    xchgw %ax, %bx
    shlw %bx
    movw player_message_table(%bx), %dx
    call print_text
    movw $messages_naming_a_file, %ax
    shrw %cl, %ax               // CL at most 12: the count needs no masking
    testb $1, %al
    jz print_line_end
    call print_name
    jnc print_line_end
    movb $message_internal_error, %al   // a nested report: bit 7 again, message 10 and its blank line
    call report
    call print_line_end
    // on into print_line_end: the report's blank line
    .globl print_line_end
print_line_end:                 // in: nothing; out: CR LF printed; uses: AX DX
    movw $line_end, %dx
    jmp print_text

    // AX: DOS's error code from a file request; SI: the file's name.
    .globl file_error
file_error:                     // in: AX DOS's error code, SI the name; uses: AX BX CX DX SI DI
    movb $message_disk_error, %bl
    subw $2, %ax
    cmpw $3, %ax
    ja file_error_report        // neither 2, 3, 4 nor 5
    xchgw %ax, %bx
    movb file_error_messages(%bx), %bl
file_error_report:              // in: BL the message number, SI the name; uses: AX BX CX DX SI DI
    xchgw %ax, %bx
    jmp report

    // Data, not code: the 8086 scan decodes code sections only.
    .pushsection .rodata.reporter, "a"
file_error_messages:            // for DOS codes 2, 3, 4 and 5
    .byte message_file_not_found, message_path_not_found, message_too_many_files, message_access_denied
    .popsection

    // AX: DOS's error code from a memory request.
    .globl memory_error
memory_error:                   // in: AX DOS's error code; uses: AX BX CX DX SI DI
    cmpw $8, %ax
    movb $message_insufficient_memory, %al
    je report
    movb $message_memory_error, %al
    jmp report

    // Terminates with exit-code byte OR options byte. Does not return.
    .globl plain_end
plain_end:                      // in: DS the player's segment; out: does not return
    movw STATE(EXIT_CODE), %ax  // ORDER: the options byte follows the exit-code byte
    orb %ah, %al
    dos_terminate
