// Entry of KEYQUILL.EXE, in the installer's own segment, and the run as one
// straight sequence: banner, version gate, two Enter prompts, the four
// carried files, the closing text. 8086 code throughout.
#include "dos/requests.inc"
#include "segment_layout.inc"

    .code16
    .arch i8086

    .section .entry, "ax"
    .globl installer_entry
installer_entry:                // in: DS = ES = the PSP, SS:SP = the stack segment:015Ah, CS = this segment; out: does not return
    // INT 20h, which every DOS offers, wants CS at the PSP; the PSP's first
    // word is an INT 20h, so a far return to PSP:0 ends the program.
    pushw %ds
    xorw %ax, %ax
    pushw %ax
    // The banner stands in the stack segment, in front of the stack.
    pushw %ss
    popw %ds
    dos_print_string $banner_offset
    pushw %cs
    popw %ds
    cld
    // DOS 1.x has no 30h and answers AL = 0.
    dos_get_version
    cmpb $2, %al
    jae dos_2_or_later
    dos_print_string $wrong_version_text
    lretw

dos_2_or_later:                 // in: DS = CS, DF clear; out: does not return; stack: PSP:0 (unused from here on)
    dos_print_string $first_prompt
    call wait_for_enter
    dos_print_string $second_prompt
    call wait_for_enter
    dos_print_string $progress_text
    call write_carried_files
    dos_print_string $finished_text
    dos_terminate 0

    .section .text.wait_for_enter, "ax"
wait_for_enter:                 // in: nothing; out: AL the CR; uses: AX (every key but Enter is read and dropped)
    dos_read_key
    cmpb $0x0D, %al
    jne wait_for_enter
    ret

    // The image builder writes the entry offset before this table and the
    // pieces' places into it; DOS relocates their segment words.
    .section .carried, "a"
    .globl carried_pieces
carried_pieces:
    .fill piece_count * piece_size, 1, 0
