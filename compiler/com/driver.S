// COMPILER.COM from start to exit: banner, version gate, the two names,
// the same-file refusal, opening, the overwrite warning, the compile and
// the finish that completes or deletes the data file; the assembly of
// compiler/driver.cpp.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.buffers, "aw", @nobits
    .globl source_handle, data_handle
source_handle:  .word 0
data_handle:    .word 0
stamp_time:     .word 0
stamp_date:     .word 0

    .section .text.entry, "ax"
    .globl _start
_start:   // in: CS = DS = ES = SS = the PSP, the stack DOS's; out: does not return
    cld
    movw $zeroed_start, %di
    movw $zeroed_size, %cx
    xorb %al, %al
    rep stosb
    incw line                   // the line counter starts at 1
    movb $HIGH_CLASS, character_table + HIGH_CHARACTER
    call set_output_stops
    movw $text_banner, %dx
    call print_text
    dos_get_version
    cmpb $2, %al
    jae dos_2_or_later
    // DOS 1.x has no exit with a return code: end the old way.
    movb $ERROR_DOS_VERSION, %al
    call report_error
    call print_error_count
    dos1_terminate

    .section .text.driver, "ax"
dos_2_or_later:   // in: nothing
    call obtain_names
    call refuse_same_file
    movw $source_name, %bp
    dos_open 0, %bp
    jc file_failure
    movw %ax, source_handle
    movw $data_name, %bp
    dos_open 0, %bp
    jnc data_file_exists
    cmpw $FILE_NOT_FOUND, %ax
    je create_data_file
    // on into file_failure
    .globl file_failure
file_failure:   // in: AX a DOS error code, BP the file's name; out: does not return
    call report_file_error
    // on into fail_run
    .globl fail_run
fail_run:   // in: nothing; out: does not return
    call print_error_count
    dos_terminate 1
data_file_exists:   // in: AX the handle, BP the data file's name
    dos_close %ax
    jc file_failure
    movw $text_overwrite_warning, %dx
    call print_text
wait_for_enter:   // in: nothing
    dos_read_key
    cmpb $ENTER_KEY, %al
    je create_data_file
    testb %al, %al
    jnz wait_for_enter
    dos_read_key                // an extended key's scan code is no key of its own
    jmp wait_for_enter
create_data_file:   // in: BP the data file's name
    dos_create %bp, 0
    jc file_failure
    movw %ax, data_handle
    movw $out_buffer, %di
    call read_block
    jc first_read_failed
    movw $text_compiling, %dx
    call print_text
    jmp compile
first_read_failed:   // in: DI = out_buffer
    call report
    // on into finish
    .globl finish
finish:   // in: DI the output's place; out: does not return
    dos_get_stamp source_handle
    jc finish_source_failed
    movw %cx, stamp_time
    movw %dx, stamp_date
    dos_close
    jc finish_source_failed
    movw %di, %cx
    subw $out_buffer, %cx
    jz finish_written
    pushw %cx
    dos_write data_handle, , $out_buffer
    popw %cx
    movb $ERROR_WRITING_DATA, %dl
    jc finish_stopped
    cmpw %cx, %ax
    jae finish_written
    // A short write after earlier errors adds no report of its own.
    cmpb $0, failed
    jne finish_written
    movb $ERROR_DISK_FULL, %al
    call report_error
finish_written:   // in: nothing
    movw data_handle, %bx
    dos_set_stamp stamp_time, stamp_date
    dos_close
    movw line, %ax
    call print_decimal
    movw $text_lines_read, %dx
    call print_text
    cmpb $0, failed
    jne finish_failed
    movw macros, %ax
    call print_decimal
    movw $text_macros_defined, %dx
    call print_text
    dos_terminate 0
finish_source_failed:   // in: AX the DOS error code
    movw $source_name, %bp
    call report_file_error
    jmp finish_closed
finish_stopped:   // in: DL the error number
    xchgw %ax, %dx
    call report_error
finish_closed:   // in: nothing
    dos_close data_handle
finish_failed:   // in: nothing
    call delete_data_file
    jmp fail_run

delete_data_file:   // in: nothing; out: the data file deleted, or the failure reported; uses: AX BX CX DX BP
    movw $data_name, %bp
    dos_delete %bp
    jnc data_file_deleted
    // on into report_file_error
report_file_error:   // in: AX a DOS error code, BP the file's name; out: its report printed; uses: AX BX CX DX
    subw $FIRST_REPORTED_DOS_CODE, %ax
    cmpw $REPORTED_DOS_CODES, %ax
    movb $ERROR_DISKETTE, %bl
    jae report_file_error_number
    xchgw %ax, %bx
    movb file_error_reports(%bx), %bl
report_file_error_number:   // in: BL the error number
    xchgw %ax, %bx
    jmp report_error
data_file_deleted:   // in: nothing
    ret

print_error_count:   // in: nothing; out: the error count and its summary printed; uses: AX BX CX DX DI
    movw error_count, %ax
    call print_decimal
    movw $text_errors_occurred, %dx
    jmp print_text

    .globl fatal
fatal:   // in: AL the error number; out: does not return
    call report_error
    jmp fail_run
