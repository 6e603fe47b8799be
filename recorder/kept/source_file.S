// The source written through a complete copy: under a temporary name
// beside the source (RECORD.$$$, or while a file has that name RECORD.$$0
// to RECORD.$$9), the old source's bytes first, then the comment or the
// {BREAK} setting and the macros; the copy replaces the old source only
// once it is complete and closed, and takes its attributes. A critical
// error (RECORD's INT 24h handler sets critical_seen) fails the step it
// happened in.
#include "record.inc"

    .code16
    .arch i8086

    .section .kept.variables, "aw"
    .globl critical_seen
critical_seen:  .byte 0

    .section .bss.after_run, "aw", @nobits
    .globl temporary_name, io
temporary_name: .skip TEMPORARY_NAME_ROOM
io:             .skip IO_BLOCK
io_end:
io_at:          .word 0         // the output buffer's next free byte
out_handle:     .word 0
old_handle:     .word 0
failure:        .byte 0
existing:       .byte 0         // ORDER: follows failure; the old source could be opened
copied:         .byte 0         // and had bytes
keep_attributes: .byte 0        // ORDER: follows copied; the old source's attributes were read
old_attributes: .word 0

    .section .text.source_file, "ax"

    // The whole new source, or why not.
    .globl write_source
write_source:                   // in: source_name, the recording; out: AL FAILURE_...; uses: AX BX CX DX SI DI
    xorw %ax, %ax
    movb %al, critical_seen
    movw %ax, failure           // and existing
    movw %ax, copied            // and keep_attributes
    movw $io, io_at
    call start_defined_keys
    call form_temporary_name
    jnc copy_named
    movb $FAILURE_NO_COPY_NAME, %al
    jmp copy_not_named
copy_named:                     // in: temporary_name free
    cmpb $0, critical_seen
    jne copy_not_made
    // after a critical error nothing is created: under DOS 2's ignore the
    // open's answer says nothing about the old source
    dos_open 0, $source_name
    jc old_looked_for
    movw %ax, old_handle
    movb $1, existing
old_looked_for:                 // in: existing set
    cmpb $0, critical_seen
    je make_copy
    call close_old
    jmp copy_not_made
make_copy:                      // in: the old source open when it exists
    dos_create $temporary_name, 0
    jc copy_refused
    movw %ax, out_handle
    cmpb $0, critical_seen
    je copy_made
    call close_old
    dos_close out_handle
    dos_delete $temporary_name
    jmp copy_not_made
copy_refused:                   // in: no copy created
    call close_old
copy_not_made:                  // in: nothing left open or created
    movb $FAILURE_CREATE, %al
copy_not_named:                 // in: AL the failure unless a critical error came
    cmpb $0, critical_seen
    je write_source_done
    movb $FAILURE_CRITICAL, %al
write_source_done:              // in: AL the answer
    ret

copy_made:                      // in: out_handle the copy's
    cmpb $0, existing
    je copy_header
    call copy_source
    call close_old
copy_header:                    // in: copied set
    movw $piece_break_setting, %dx
    cmpb $0, copied
    je header_chosen
    movw $piece_appended_comment, %dx
header_chosen:                  // in: DX the piece before the macros
    movb $WRITE_PUT, writer_mode
    call put_text
    call write_macros
    call flush
    dos_close out_handle
    jnc copy_closed
    cmpb $FAILURE_NONE, failure
    jne copy_closed
    movb $FAILURE_WRITE, failure
    cmpb $0, critical_seen
    je copy_closed
    movb $FAILURE_CRITICAL, failure
copy_closed:                    // in: failure set
    movb failure, %al
    cmpb $FAILURE_NONE, %al
    je copy_complete
    pushw %ax
    dos_delete $temporary_name
    popw %ax
    ret
copy_complete:                  // in: the copy written and closed
    cmpb $0, existing
    je copy_renamed
    // a replaced source keeps its attributes (read-only ones refuse the
    // removal, so it is never replaced); its date is the recording's
    dos_get_attributes $source_name
    jc attributes_known
    cmpb $0, critical_seen
    jne attributes_known
    movw %cx, old_attributes
    movb $1, keep_attributes
attributes_known:               // in: keep_attributes set
    dos_delete $source_name
    jnc copy_renamed
    dos_delete $temporary_name
    movb $FAILURE_REPLACE, %al
    ret
copy_renamed:                   // in: no file has the source's name
    dos_rename $temporary_name, $source_name
    movb $FAILURE_RENAME, %al
    jc renamed
    cmpb $0, keep_attributes
    je attributes_kept
    movw old_attributes, %cx
    orb $ARCHIVE_ATTRIBUTE, %cl
    dos_set_attributes $source_name
attributes_kept:                // in: the source in its place
    movb $FAILURE_NONE, %al
renamed:                        // in: AL the answer
    ret

close_old:                      // in: existing; out: the old source closed if it was open; uses: AX BX
    cmpb $0, existing
    je old_closed
    dos_close old_handle
old_closed:                     // in: nothing open
    ret

    // The old source's bytes into the copy, its defined keys noted.
copy_source:                    // in: old_handle, out_handle; out: copied set when it had bytes, failure set when a step failed; uses: AX BX CX DX SI DI
    dos_read old_handle, $IO_BLOCK, $io
    jc old_unread
    cmpb $0, critical_seen
    jne old_unread
    testw %ax, %ax
    jz old_copied
    movw %ax, %cx
    movw $io, %si
    addw %si, %ax
    movw %ax, io_at
take_old_byte:                  // in: SI the next byte read, CX those left
    lodsb
    pushw %cx
    call take_source_byte
    popw %cx
    loop take_old_byte
    call flush
    cmpb $FAILURE_NONE, failure
    jne old_copied
    movb $1, copied
    jmp copy_source
old_unread:                     // in: the read failed or met a critical error
    movb $FAILURE_READ, failure
    cmpb $0, critical_seen
    je old_copied
    movb $FAILURE_CRITICAL, failure
old_copied:                     // in: failure and copied set
    ret

    // RECORD.$$$ in the source's directory, or the first free numbered one.
form_temporary_name:            // in: source_name; out: temporary_name formed, CF set when every one names a file; uses: AX BX CX DX SI DI
    movw $source_name, %si
    movw %si, %bx
directory_end:                  // in: SI the next character, BX past the last "\" or ":" so far
    lodsb
    testb %al, %al
    jz directory_found
    cmpb $'\\', %al
    je directory_mark
    cmpb $':', %al
    jne directory_end
directory_mark:                 // in: SI past a "\" or ":"
    movw %si, %bx
    jmp directory_end
directory_found:                // in: BX past the directory
    movw %bx, %cx
    movw $source_name, %si
    subw %si, %cx
    movw $temporary_name, %di
    rep movsb
    movw $temporary_file, %si
    movw $TEMPORARY_FILE_LENGTH + 1, %cx
    rep movsb
    movb $FIRST_NUMBERED_COPY, %cl
try_name:                       // in: temporary_name to try, DI past its zero, CL the next last character
    dos_open 0, $temporary_name
    jc name_free
    dos_close %ax               // a file of that name is someone's
    cmpb $LAST_NUMBERED_COPY, %cl
    ja names_taken
    movb %cl, -2(%di)
    incb %cl
    jmp try_name
name_free:                      // in: no file has the name
    clc
    ret
names_taken:                    // in: the last numbered name is taken too
    stc
    ret

    // The output buffer, written once it is full and at the end; after a
    // failure nothing more is written.
    .globl put_byte
put_byte:                       // in: AL a byte of the source text; out: it put when writer_mode has WRITE_PUT; uses: nothing
    testb $WRITE_PUT, writer_mode
    jz byte_put
    pushw %di
    movw io_at, %di
    cmpw $io_end, %di
    jb byte_room
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    call flush
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    movw io_at, %di
byte_room:                      // in: DI the buffer's next free byte; stack: DI, the return address
    stosb
    movw %di, io_at
    popw %di
byte_put:                       // in: the byte dealt with
    ret

flush:                          // in: the output buffer; out: what it holds written unless a step failed already, the buffer empty, failure set on a failed write; uses: AX BX CX DX
    movw io_at, %cx
    subw $io, %cx
    jz flushed
    cmpb $FAILURE_NONE, failure
    jne flushed
    pushw %cx
    dos_write out_handle, , $io
    popw %cx
    movb $FAILURE_WRITE, %dl
    jc write_answered
    movb $FAILURE_FULL, %dl
    cmpw %cx, %ax
    jb write_answered
    movb $FAILURE_NONE, %dl
write_answered:                 // in: DL what the write's answer says
    cmpb $0, critical_seen
    je write_judged
    movb $FAILURE_CRITICAL, %dl
write_judged:                   // in: DL the failure, or none
    movb %dl, failure
flushed:                        // in: the buffer dealt with
    movw $io, io_at
    ret
