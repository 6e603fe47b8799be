// The output store: every byte of the data file passes through the 255-byte
// output buffer, written 255 bytes at a time; the assembly of
// compiler/output.cpp. DI is the place of the next byte in the buffer, so
// the bytes held are DI - out_buffer, and the bytes stored so far that
// plus `written`. out_stop is where the next byte needs the slow path: the
// buffer's end, or in the last stretch before the output limit the limit.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.zeroed, "aw", @nobits
written:        .word 0     // bytes written to the data file so far
    .section .bss.buffers, "aw", @nobits
    .globl out_buffer, word_stop
out_stop:       .word 0     // a byte stored at or past it takes the slow path
word_stop:      .word 0     // out_stop - 1: a word below it fits at once
out_buffer:     .skip OUTPUT_BUFFER_SIZE

    .section .text.output, "ax"

    .globl set_output_stops
set_output_stops:   // in: `written` up to date; out: out_stop and word_stop set, CF clear; uses: AX
    movw $OUTPUT_LIMIT, %ax
    subw written, %ax
    cmpw $OUTPUT_BUFFER_SIZE, %ax
    jbe stops_at_limit
    movw $OUTPUT_BUFFER_SIZE, %ax
stops_at_limit:   // in: AX the bytes the buffer may hold
    addw $out_buffer, %ax
    movw %ax, out_stop
    decw %ax
    movw %ax, word_stop
    clc
    ret

    .globl store_word
store_word:   // in: AX the key word, DI the output's place; out: CF set after an error (0, 8 or 10 set and counted); DI moved on; uses: AX
    cmpw %di, word_stop
    jbe store_word_slowly
    stosw
    ret

    .globl store_word_slowly
store_word_slowly:   // in: AX the key word, DI the output's place; out: as store_word; uses: AX
    pushw %ax
    call store_byte
    popw %ax
    jc store_done
    movb %ah, %al
    // on into store_byte
    .globl store_byte
store_byte:   // in: AL the byte, DI the output's place; out: CF set after an error (0, 8 or 10 set and counted); DI moved on; uses: AX
    cmpw %di, out_stop
    jbe store_slowly
    stosb
    ret
store_slowly:   // in: AL the byte, DI at out_stop
    pushw %ax
    call output_count
    cmpw $OUTPUT_LIMIT, %ax
    popw %ax
    je store_too_big
    pushw %ax
    call write_block
    popw %ax
    jc store_done
    stosb
store_done:   // in: CF the result
    ret
store_too_big:   // in: nothing
    movb $ERROR_TOO_BIG, %al
store_failed:   // in: AL the error number; out: CF set
    call set_error
    stc
    ret

write_block:   // in: DI at the full buffer's end; out: CF set after an error (0 or 8 set and counted), else DI = out_buffer; uses: AX
    pushw %bx
    pushw %cx
    pushw %dx
    dos_write data_handle, $OUTPUT_BUFFER_SIZE, $out_buffer
    popw %dx
    popw %cx
    popw %bx
    jc write_block_failed
    cmpw $OUTPUT_BUFFER_SIZE, %ax
    movb $ERROR_DISK_FULL, %al
    jb store_failed
    movw $out_buffer, %di
    addw $OUTPUT_BUFFER_SIZE, written
    jmp set_output_stops
write_block_failed:   // in: nothing
    movb $ERROR_WRITING_DATA, %al
    jmp store_failed

    .globl output_count
output_count:   // in: DI the output's place; out: AX the bytes stored so far
    movw %di, %ax
    subw $out_buffer, %ax
    addw written, %ax
    ret
