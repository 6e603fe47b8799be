// The player's texts: the banner (whose first bytes the command tail's
// growth may overwrite once printed), the message texts and the message
// table. The four texts only the early start-up raises lie beyond the kept
// part.
    .section .rodata.banner, "a"
    .globl banner
banner:
    .ascii "\r\nKeyquill; Version 1.00\r\n"
    .ascii "A keyboard macro player for DOS\r\n\n"
    .ascii "Free to copy and share unchanged.\r\n"
    .ascii "Provided as is, without any warranty.\r\n\n$"
    .byte 0x1A
    .globl banner_end
banner_end:

    .section .rodata.player_messages, "a"
m0: .ascii "Access denied to read file:\r\n$"
m4: .ascii "Error on disk access.\r\n$"
m5: .ascii "File not found:\r\n$"
m7: .ascii "Path not found:\r\n$"
m8: .ascii "Too many files opened under DOS.\r\nError occurred attempting to open:\r\n$"
m9: .ascii "Memory Error.\r\n$"
m10: .ascii "\r\nInternal program error.\r\nContact programmer.\r\n$"
m11: .ascii "Insufficient memory.\r\n$"
m12: .ascii "Keyquill already installed.\r\n$"

    // byte-aligned: real mode reads a word at any address, and no fill byte
    .section .rodata.player_message_table, "a"
    .globl player_message_table
player_message_table:
    .word m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12

    .section .early.rodata.messages, "a"
m6: .ascii "Invalid DOS Version.\r\n$"
m2: .ascii "Data file too big.\r\n$"
m3: .ascii "Bad parameters.\r\n$"
m1: .ascii "Data file invalid.\r\n$"
