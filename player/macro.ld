/* MACRO.COM: one segment, origin 100h, in the order of its image. Everything
   that runs after the memory shrink lies in the kept part, which start-up
   shrinks its block to (the sources in player/resident/); the early
   start-up and its four messages (player/early/, sections named .early.*)
   follow it and may be overwritten by the data block. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The block start-up shrinks to and keeps when it stays resident: the PSP
   and everything from 100h that runs after the shrink must fit in it. */
KEPT_PARAGRAPHS_LIMIT = 135;
shrink_paragraphs = KEPT_PARAGRAPHS_LIMIT;
/* The bytes the already-installed test compares, from the filter's entry. */
FILTER_STRETCH_LIMIT = 353;

SECTIONS
{
    . = 0x100;
    .kept : {
        KEEP(*(.player.jump))
        banner_start = .;
        KEEP(*(.rodata.banner))
        KEEP(*(.rodata.player_messages))
        KEEP(*(.rodata.default_extension))
        KEEP(*(.player.stack))
        KEEP(*(.player.resident_state))
        filter_stretch_start = .;
        KEEP(*(.stretch.entry))
        KEEP(*(.stretch.break))
        filter_stretch_end = .;
        filter_stretch_length = ABSOLUTE(filter_stretch_end - filter_stretch_start);
        /* the filter's code past the stretch: the break's word */
        KEEP(*(.text.break_word))
        KEEP(*(.text.continue_startup))
        KEEP(*(.text.run_program))
        KEEP(*(.text.unload_entry))
        /* entered by running on from unload_entry's end */
        KEEP(*(.text.unload_sequence))
        KEEP(*(.text.critical_error_wrapper))
        KEEP(*(.text.print_routines))
        KEEP(*(.rodata.player_message_table))
        KEEP(*(.text.reporter))
        KEEP(*(.rodata.reporter))
        kept_part_end = .;
    }
    kept_paragraphs = (kept_part_end + 15) / 16;
    /* Only what the early start-up alone runs: sections named .early.* */
    .early : {
        KEEP(*(.early.text.startup))
        KEEP(*(.early.text*))
        KEEP(*(.early.rodata.messages))
    }
    __image_end = .;
    /* Anything else would land outside the image's order. */
    .unplaced : { *(.text* .rodata* .data* .bss* COMMON) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(unload_entry_end == unload_sequence, "unload_sequence must follow unload_entry directly")
ASSERT(SIZEOF(.unplaced) == 0, "a section outside the image's order")
ASSERT(kept_paragraphs <= KEPT_PARAGRAPHS_LIMIT, "the kept part exceeds its paragraph limit")
ASSERT(filter_stretch_length <= FILTER_STRETCH_LIMIT, "the filter code stretch exceeds its byte limit")
/* The tail area grows 6 bytes past 100h: only the jump and banner may lie there. */
ASSERT(banner_start + 3 <= 0x106 && banner_end > 0x106, "the banner must cover the tail's growth")
