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
// No registers in; does not return.
report_disk_full:
    movw $disk_full_text, %dx
    jmp report_text

// AX = the DOS code, DI = the file's record (its name first), DF clear;
// does not return.
report_failure:
    movw $disk_error_text, %dx
    cmpw $too_many_open_files, %ax
    jne text_chosen
    movw $too_many_files_text, %dx
text_chosen:                    // AX: the DOS code, DX: its text unless access was denied
    cmpw $access_denied, %ax
    jne report_text
    dos_print_string $access_denied_text
    movw %di, %si
    pushw %ds
    popw %es
    print_quoted_name name_printed, name_printed
name_printed:
    movw $name_end_text, %dx

// DX = the failure text.
report_text:
    dos_print_string
    dos_print_string $cancelled_text
    dos_terminate 1
