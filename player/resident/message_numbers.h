/* The player's message numbers for its assembly, from the one list in
   player/messages.def: message_<name> is the message's place in the list,
   and bit n of MESSAGES_NAMING_A_FILE is set when message n goes on with a
   file name in quotes. ";" ends a statement where the preprocessor puts
   several on one line. */
#ifndef PLAYER_MESSAGE_NUMBERS_H
#define PLAYER_MESSAGE_NUMBERS_H

    .set message_count, 0
    .set messages_naming_a_file, 0
#define PLAYER_MESSAGE(name, part, names_a_file, text) \
    .set message_##name, message_count; \
    .set messages_naming_a_file, messages_naming_a_file | ((names_a_file) << message_count); \
    .set message_count, message_count + 1;
#include "player/messages.def"
#undef PLAYER_MESSAGE

#endif
