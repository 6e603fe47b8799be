/* The installer's own segment of KEYQUILL.EXE: origin 0, code and data in
   one segment. The image builder reads the entry offset from the first word
   and fills the carried-piece table behind it. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(installer_entry)

SECTIONS
{
    . = 0;
    .layout : { SHORT(installer_entry) KEEP(*(.carried)) }
    .text : { KEEP(*(.entry)) *(.text.write_carried_files) *(.text.failure_report) *(.text*) }
    .rodata : { *(.rodata.file_records) *(.rodata*) }
    .data : { *(.data*) }
    installer_segment_size = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(carried_pieces == 2, "the piece table must follow the entry word")
/* The image's table of places gives the segment 1,584 bytes. */
ASSERT(installer_segment_size <= 1584, "the installer segment exceeds its 1,584 bytes")
/* Past the segment's file bytes lies the manual: no room for zeroed data. */
ASSERT(__bss_end == __bss_start, "installer variables must be initialised data")
