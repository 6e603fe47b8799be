// The four carried files, each created, written one request per piece
// straight from the relocated piece table, stamped and closed. The first
// request that fails ends the run through the failure report.
#include "dos/requests.inc"
#include "segment_layout.inc"

    .code16
    .arch i8086

    .section .text.write_carried_files, "ax"
    .globl write_carried_files
write_carried_files:            // in: DS = CS, DF clear; out: returns after the last file (a failure does not return); uses: AX BX CX DX SI DI
    movw $file_records, %di
    movw $carried_pieces, %si
next_file:                      // in: DI the file's record, SI its first piece
    dos_create %di, 0
    jc failed
    xchgw %ax, %bx
next_piece:                     // in: BX the handle, DI the record, SI the next piece of this file
    movw piece_length(%si), %cx
    pushw %ds
    ldsw piece_offset(%si), %dx
    dos_write
    popw %ds
    jc failed
    // Fewer bytes than asked: the diskette is full.
    cmpw piece_length(%si), %ax
    jb short_write
    addw $piece_size, %si
    cmpw record_pieces_end(%di), %si
    jne next_piece
    dos_set_stamp record_time(%di), record_date(%di)
    jc failed
    dos_close
    jc failed
    addw $record_size, %di
    // The last file ends with the last piece.
    cmpw $carried_pieces + piece_count * piece_size, %si
    jne next_file
    ret

short_write:                    // in: DI the file's record; out: does not return
    jmp report_disk_full
failed:                         // in: AX the DOS code, DI the file's record; out: does not return
    jmp report_failure
