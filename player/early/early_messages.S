// The texts of the messages in player/messages.def that only the early
// start-up raises: they lie beyond the kept part. ";" ends a statement
// where the preprocessor puts several on one line.
    .section .early.rodata.messages, "a"
#define PLAYER_MESSAGE(name, part, names_a_file, text) PLAYER_MESSAGE_##part(name, text)
#define PLAYER_MESSAGE_kept(name, text)
#define PLAYER_MESSAGE_early(name, text) .globl player_message_##name; player_message_##name: .ascii text, "$";
#include "player/messages.def"
#undef PLAYER_MESSAGE
