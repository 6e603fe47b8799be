/* MACRO.COM: one segment, origin 100h. Everything that runs after the
   memory shrink lies in the kept part, which start-up shrinks its block to
   (the sources in player/resident/); the early start-up and its four
   messages (player/early/, sections named .early.*) follow it and may be
   overwritten by the data block. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

psp_environment_segment = 0x2C;
psp_fcb1 = 0x5C;
psp_fcb2 = 0x6C;
psp_command_tail = 0x80;

/* The block start-up shrinks to and keeps when it stays resident: the PSP
   and everything from 100h that runs after the shrink must fit in it. */
KEPT_PARAGRAPHS_LIMIT = 135;
shrink_paragraphs = KEPT_PARAGRAPHS_LIMIT;

SECTIONS
{
    . = 0x100;
    .kept : {
        KEEP(*(.player.jump))
        banner_start = .;
        KEEP(*(.rodata.banner))
        KEEP(*(.rodata.player_messages))
        KEEP(*(.player.stack))
        KEEP(*(.player.resident_state))
        filter_stretch_start = .;
        KEEP(*(.stretch.entry))
        KEEP(*(.stretch.break))
        filter_stretch_end = .;
        filter_stretch_length = ABSOLUTE(filter_stretch_end - filter_stretch_start);
        *(.text.continue_startup)
        KEEP(*(.text.run_program))
        /* entered by running on from run_program's end */
        KEEP(*(.text.after_program))
        KEEP(*(.text.unload_entry))
        /* entered by running on from unload_entry's end */
        KEEP(*(.text.unload_sequence))
        KEEP(*(.text.critical_error_wrapper))
        KEEP(*(.rodata.player_message_table))
        /* the rest of the C++: what it leaves out of line runs after the
           shrink too, or in both halves */
        *(EXCLUDE_FILE(*crt.cpp.o) .text* .rodata* .data* .bss* COMMON)
        kept_part_end = .;
    }
    kept_paragraphs = (kept_part_end + 15) / 16;
    /* Only what the early start-up alone runs: sections named .early.* */
    .early : {
        KEEP(*(.entry))
        KEEP(*(.early.text.program_main))
        *(.early.text*)
        /* the memory helpers: only the command tail's rewriting moves bytes */
        *crt.cpp.o(.text*)
        KEEP(*(.early.rodata.messages))
    }
    __image_end = .;
    __bss_start = .;
    __bss_end = .;
    .init_array : { *(.init_array*) *(.ctors*) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(run_program_end == after_program, "after_program must follow run_program directly")
ASSERT(unload_entry_end == unload_sequence, "unload_sequence must follow unload_entry directly")
ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run: use constant initialisation")
ASSERT(kept_paragraphs <= KEPT_PARAGRAPHS_LIMIT, "the kept part exceeds its paragraph limit")
/* The tail area grows 6 bytes past 100h: only the jump and banner may lie there. */
ASSERT(banner_start + 3 <= 0x106 && banner_end > 0x106, "the banner must cover the tail's growth")
