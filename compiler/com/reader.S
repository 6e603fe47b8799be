// The source reader: the source file in 256-byte blocks, line feeds
// counted, control characters dropped; the assembly of compiler/reader.cpp.
// The block's last character (always at place 255: a short block is moved
// to the buffer's end) is kept aside and a "{" stands in its place, so the
// loops that take characters stop there on their way: `take_last` then
// gives the real character, and its taker reads the next block at once,
// before using it, as the model does. After the end of the file the "{"
// at place 255 is met again and again.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.zeroed, "aw", @nobits
    .globl line
line:           .word 0     // one more than the line feeds taken; wraps
end_of_file:    .byte 0     // a read gave no bytes
block_last:     .byte 0     // the block's last character
    // The character table's high half, behind its low half (compiler.ld):
    // zero but for one entry, set at the start.
    .section .bss.character_table_high, "aw", @nobits
    .globl character_table_high
character_table_high: .skip 128
    .section .bss.buffers, "aw", @nobits
    .globl read_buffer
read_buffer:    .skip BLOCK_SIZE

#define PAST_BLOCK (read_buffer + BLOCK_SIZE)
#define LAST_PLACE (read_buffer + BLOCK_SIZE - 1)

    .section .text.reader, "ax"

    .globl read_block
read_block:   // in: nothing; out: CF set when the read failed (error 7 set and counted), else SI the block's first character; uses: AX BX CX DX SI
    pushw %di
    dos_read source_handle, $BLOCK_SIZE, $read_buffer
    jc read_failed
    cmpw $BLOCK_SIZE, %ax
    ja read_failed
    movw $LAST_PLACE, %si
    testw %ax, %ax
    jz read_end_of_file
    // k bytes, 1 to 255, go to places 256 - k to 255.
    movw %ax, %cx
    movw $read_buffer, %si
    cmpw $BLOCK_SIZE, %cx
    je read_in_place
    addw %cx, %si
    decw %si
    movw $LAST_PLACE, %di
    std
    rep movsb
    cld
    leaw 1(%di), %si
read_in_place:   // in: SI the block's first character
    movb LAST_PLACE, %al
    movb %al, block_last
    movb $'{', LAST_PLACE
    popw %di
    clc
    ret
read_end_of_file:   // in: SI at place 255
    movb $1, end_of_file
    movb $'{', LAST_PLACE
    popw %di
    clc
    ret
read_failed:   // in: nothing
    movb $ERROR_READING_SOURCE, %al
    call set_error
    popw %di
    stc
    ret

    .globl take_last
take_last:   // in: SI past place 255 (the stand-in "{" taken); out: CF set at the end of the file (SI back at place 255), else AL the block's last character, AH its class, the line counted when it is a line feed, BH = 0; uses: AX BX
    cmpb $0, end_of_file
    jne take_last_end_of_file
    movb block_last, %al
    movb %al, %bl
    xorb %bh, %bh
    movb character_table(%bx), %ah
    cmpb $KIND_LINE_FEED, %ah
    jne take_last_done
    incw line
take_last_done:   // in: CF clear from the compare or the increment
    clc
    ret
take_last_end_of_file:   // in: SI past place 255
    decw %si
    stc
    ret

    .globl read_next_block
read_next_block:   // in: AX the character in hand; out: the next block read (SI its first character), AX kept; ends the compile when the read fails; uses: BX CX DX SI
    pushw %ax
    call read_block
    popw %ax
    jc fail
    ret

    .globl skip_comment
skip_comment:   // in: SI the reader's place; out: CF set at the end of the file, else the next expression key scanned (as scan_expression_key); uses: AX BX CX DX BP
    lodsb
    cmpb $'{', %al
    je comment_brace
    cmpb $LINE_FEED, %al
    jne skip_comment
    incw line
    jmp skip_comment
comment_brace:   // in: SI past a "{" or the stand-in
    cmpw $PAST_BLOCK, %si
    jb scan_expression_key
    call take_last
    jc comment_end
    call read_next_block
    cmpb $'{', %al
    jne skip_comment
    jmp scan_expression_key
comment_end:   // in: CF set
    ret
