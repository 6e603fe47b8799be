// What the hook and RECORD's process code (record_hook.S,
// record_process.S) share with the C++ that runs around them.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

extern "C" {
extern uint16_t hook_previous[2];
extern keyquill::KeyWord hook_learn_key;
extern uint8_t hook_extended;            // 10h with /E, else 0
extern uint8_t hook_mode;                // MODE_... of hook_layout.h
extern uint16_t hook_buffer_at;          // offset of the next free word
extern uint16_t hook_macro_start;        // offset of the open macro's key word
extern keyquill::KeyWord hook_buffer[];
extern keyquill::KeyWord hook_macro_keys[];  // list_macro_keys's, for naming a macro
extern uint16_t hook_macro_key_count;
extern uint8_t record_hook[], record_hook_end[];
extern uint8_t critical_seen;            // set by RECORD's INT 24h handler

[[gnu::regparm(3)]] void install_hook();
[[gnu::regparm(3)]] uint8_t remove_hook();  // 0: a program above the hook keeps the vector
[[gnu::regparm(3)]] void install_own_handlers();
[[gnu::regparm(3)]] uint16_t run_child(const char* name, const void* execute_block);
}
