/* A .COM image: one segment, loaded at offset 100h behind its PSP. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

psp_environment_segment = 0x2C;
psp_fcb1 = 0x5C;
psp_fcb2 = 0x6C;
psp_command_tail = 0x80;

/* DOS gives a .COM the top of its segment as stack; keep this much free. */
STACK_RESERVE = 0x800;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.entry)) *(.text.startup*) *(.text*) }
    .rodata : { *(.rodata*) }
    .data : { *(.data*) }
    __image_end = .;
    .init_array : { *(.init_array*) *(.ctors*) }
    .bss (NOLOAD) : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run: use constant initialisation")
ASSERT(__bss_end <= 0x10000 - STACK_RESERVE, ".COM image and data exceed 64 KB less its stack")
