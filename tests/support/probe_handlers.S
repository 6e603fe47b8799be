// MPROBE.COM's interrupt handlers and its 4B00h call, in 16-bit assembly so
// the frames DOS builds can be recorded word for word.
    .code16
    .text

// INT 24h: records the 15 words above SP (its own frame, the nine saved
// registers, the request's frame) and answers with probe_answer's low two
// bits; bit 4 first asks DOS for the current drive (19h), bit 5 for the
// input status (0Bh), as handlers that call DOS do.
    .globl probe_critical
probe_critical:
    pushw %ds
    pushw %es
    pushw %si
    pushw %di
    pushw %cx
    pushw %cs
    popw %es
    pushw %ss
    popw %ds
    movw %sp, %si
    addw $10, %si
    movw $probe_frame, %di
    movw $15, %cx
    cld
    rep movsw
    popw %cx
    popw %di
    popw %si
    popw %es
    popw %ds
    incw %cs:probe_critical_calls
    testb $0x10, %cs:probe_answer
    jz 1f
    movb $0x19, %ah
    int $0x21
1:  testb $0x20, %cs:probe_answer
    jz 2f
    movb $0x0B, %ah
    int $0x21
2:  movb %cs:probe_answer, %al
    andb $3, %al
    iretw

// INT 23h: counts, then continues (IRET) or ends the program (RETF with
// carry set) as probe_break_mode says.
    .globl probe_break
probe_break:
    incw %cs:probe_break_calls
    cmpb $0, %cs:probe_break_mode
    jne 1f
    iretw
1:  stc
    lretw

// uint16_t probe_exec(const char* name, ExecuteBlock* block), regparm(3):
// DOS 2 keeps nothing but CS:IP across 4B00h, so the stack and every
// register C++ relies on are saved here and put back.
    .globl probe_exec
probe_exec:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movw %sp, %cs:saved_sp
    movw %ss, %cs:saved_ss
    movw %dx, %bx
    movw %ax, %dx
    movw $0x4B00, %ax
    int $0x21
    movw %cs:saved_ss, %ss
    movw %cs:saved_sp, %sp
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    jc 2f
    xorw %ax, %ax
2:  movzwl %ax, %eax
    cld
    retl

saved_sp: .word 0
saved_ss: .word 0
    .globl probe_frame, probe_answer, probe_critical_calls, probe_break_calls, probe_break_mode
probe_frame: .fill 15, 2, 0
probe_critical_calls: .word 0
probe_break_calls: .word 0
probe_answer: .byte 3
probe_break_mode: .byte 0
