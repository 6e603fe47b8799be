// The player's kept texts: the banner (whose first bytes the command
// tail's growth may overwrite once printed), the messages from the list in
// player/messages.def that stay in the kept part, and the message table.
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

    // The kept texts and the table of every text's offset, by message
    // number (the early texts are in player/early/early_startup.S); ";" ends
    // a statement where the preprocessor puts several on one line.
    .section .rodata.player_messages, "a"
#define PLAYER_MESSAGE(name, part, names_a_file, text) PLAYER_MESSAGE_##part(name, text)
#define PLAYER_MESSAGE_kept(name, text) player_message_##name: .ascii text, "$";
#define PLAYER_MESSAGE_early(name, text)
#include "player/messages.def"
#undef PLAYER_MESSAGE
    // a name's closing quote and line end; from its second byte the plain
    // line end
    .globl quote_line_end, line_end
quote_line_end:
    .ascii "\""
line_end:
    .ascii "\r\n$"

    // byte-aligned: real mode reads a word at any address, and no fill byte
    .section .rodata.player_message_table, "a"
    .globl player_message_table
player_message_table:
#define PLAYER_MESSAGE(name, part, names_a_file, text) .word player_message_##name;
#include "player/messages.def"
#undef PLAYER_MESSAGE
