// The installer's failure report: the text for what went wrong (the file's
// name for access denied), "Installation cancelled." and exit code 1.
#include "dos/requests.inc"
#include "dos/quoted_name.inc"

    .code16
    .arch i8086

    .equ too_many_open_files, 4
    .equ access_denied, 5

    .section .text.failure_report, "ax"
    .globl report_disk_full, report_failure
report_disk_full:               // in: nothing; out: does not return
    movw $disk_full_text, %dx
    jmp report_text

report_failure:                 // in: AX the DOS code, DI the file's record (its name first), DF clear; out: does not return
    movw $disk_error_text, %dx
    cmpw $too_many_open_files, %ax
    jne text_chosen
    movw $too_many_files_text, %dx
text_chosen:                    // in: AX the DOS code, DX its text unless access was denied
    cmpw $access_denied, %ax
    jne report_text
    dos_print_string $access_denied_text
    movw %di, %si
    pushw %ds
    popw %es
    print_quoted_name name_printed, name_printed
name_printed:                   // in: the name printed, or nothing when it lacks its zero byte
    movw $name_end_text, %dx

report_text:                    // in: DX the failure text; out: does not return
    dos_print_string
    dos_print_string $cancelled_text
    dos_terminate 1
