// The resident state: every per-copy value of the player, in one record at
// a fixed place of the player's segment. The filter code stretch reaches it
// only there, so the stretch's bytes are alike in every loaded copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include "player/resident/resident_layout.h"

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
    bool operator==(const FarAddress&) const = default;
};

// DOS's execute-program parameter block (4B00h).
struct ExecuteBlock {
    uint16_t environment;
    FarAddress tail, fcb1, fcb2;
};

struct ResidentState {
    ExecuteBlock execute_block;
    FarAddress previous_keyboard;
    FarAddress previous_break;
    FarAddress previous_critical;
    uint16_t break_scratch[3];
    uint16_t playback_cursor;
    uint16_t data_segment;
    uint8_t remembered_function;
    uint8_t exit_code;
    uint8_t options;
    uint8_t state_flags;
    // the unload's bookkeeping and start-up's notes
    uint8_t unload_flags;
    uint8_t switches;  // options bits the command line adds (the resident switch)
    uint16_t critical_ax;
    uint16_t program_name;
    uint8_t enhanced;  // ENHANCED_FUNCTIONS with the enhanced-keyboard switch, else 0
    uint8_t playback_mask;  // functions served while a macro plays: those with none of its bits
    uint8_t key_map[KEY_MAP_BYTES];  // a bit per scan code a lookup may find
    uint16_t key_as_read;  // the filter's: the key word being looked up, as read
};

#define PLAYER_CHECK(field, offset) static_assert(offsetof(ResidentState, field) == offset)
PLAYER_CHECK(execute_block, RS_EXECUTE_BLOCK);
PLAYER_CHECK(execute_block.tail.segment, RS_OWN_SEGMENT);
PLAYER_CHECK(previous_keyboard, RS_PREVIOUS_KEYBOARD);
PLAYER_CHECK(previous_break, RS_PREVIOUS_BREAK);
PLAYER_CHECK(previous_critical, RS_PREVIOUS_CRITICAL);
PLAYER_CHECK(break_scratch, RS_BREAK_SCRATCH);
PLAYER_CHECK(playback_cursor, RS_PLAYBACK_CURSOR);
PLAYER_CHECK(data_segment, RS_DATA_SEGMENT);
PLAYER_CHECK(remembered_function, RS_REMEMBERED_FUNCTION);
PLAYER_CHECK(exit_code, RS_EXIT_CODE);
PLAYER_CHECK(options, RS_OPTIONS);
PLAYER_CHECK(state_flags, RS_STATE_FLAGS);
PLAYER_CHECK(unload_flags, RS_UNLOAD_FLAGS);
PLAYER_CHECK(critical_ax, RS_CRITICAL_AX);
PLAYER_CHECK(switches, RS_SWITCHES);
PLAYER_CHECK(program_name, RS_PROGRAM_NAME);
PLAYER_CHECK(enhanced, RS_ENHANCED);
PLAYER_CHECK(playback_mask, RS_PLAYBACK_MASK);
PLAYER_CHECK(key_map, RS_KEY_MAP);
PLAYER_CHECK(key_as_read, RS_KEY_AS_READ);
#undef PLAYER_CHECK
// The ORDER notes of resident_layout.h: fields the assembly reads as one
// word or loads as one far address.
static_assert(RS_OPTIONS == RS_EXIT_CODE + 1 && RS_STATE_FLAGS == RS_OPTIONS + 1);
static_assert(RS_DATA_SEGMENT == RS_PLAYBACK_CURSOR + 2);
static_assert(RS_PLAYBACK_MASK == RS_ENHANCED + 1);
static_assert((ENHANCED_PLAYBACK & (ENHANCED_FUNCTIONS | 1)) == 0 && (PLAYBACK_FUNCTIONS & 1) == 0);
static_assert(FLAG_MACROS_OFF < FLAG_PLAYING && FLAG_PLAYING < FLAG_BREAK_WORD && FLAG_BREAK_WORD < FLAG_DETACHED);
static_assert(FLAG_BREAK_WORD == FLAG_PLAYING << 1);  // the break handler's shift
static_assert(sizeof(ResidentState) == RS_SIZE);
static_assert(sizeof(ExecuteBlock) == 14);
