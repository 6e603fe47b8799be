#include "recorder/record_summary.hpp"
#include "recorder/hook_layout.h"
#include "recorder/key_text.hpp"
#include "recorder/record_files.hpp"
#include "recorder/record_texts.hpp"

namespace keyquill::recorder {

namespace {

// The writer's notes come through a plain function: the console it prints to.
const Console* out;

void put_nothing(const char*, uint16_t) {}
void note_nothing(const MacroNote&) {}

void print_count(uint16_t keys, const char* rest)
{
    if (keys == 1) {
        out->text(text_key_one);
    } else {
        out->character(':');
        out->character(' ');
        print_number(*out, keys);
        out->text(text_keys);
    }
    out->text(rest);
}

void print_note(const MacroNote& n)
{
    if (!key_name(n.key)) return out->text(text_unnamed_macro);
    if (n.dropped) {
        print_key(*out, n.key);
        return out->text(text_dropped);
    }
    if (n.replaced) print_key(*out, n.key), out->text(text_replaced);
    if (n.defined_before) print_key(*out, n.key), out->text(text_defined_before);
    if (n.other_layout) print_key(*out, n.key), print_count(n.other_layout, text_other_layout);
    if (n.left_out) print_key(*out, n.key), print_count(n.left_out, text_left_out);
}

void print_notes(const Console& console, Recording recording, KeyList defined)
{
    out = &console;
    write_macros(recording, defined, put_nothing, print_note);
}

void print_room_filled(const Console& console)
{
    console.text(text_room_filled);
    print_number(console, HOOK_BUFFER_WORDS);
    console.text(text_room_filled_rest);
}

}  // namespace

void print_number(const Console& console, uint16_t n)
{
    char digits[6];
    uint8_t count = 0;
    do digits[count++] = char('0' + n % 10);
    while (n /= 10);
    while (count) {
        console.character(digits[--count]);
        if (count == 3) console.character(',');
    }
}

void print_key(const Console& console, KeyWord key)
{
    console.character('{');
    for (const char* c = key_name(key); *c; ++c) console.character(*c);
    console.character('}');
}

uint16_t macros_to_write(Recording recording)
{
    return write_macros(recording, KeyList{nullptr, 0}, put_nothing, note_nothing);
}

void print_nothing_recorded(const Console& console, Recording recording, bool filled)
{
    print_notes(console, recording, KeyList{nullptr, 0});
    console.text(text_nothing);
    if (filled) print_room_filled(console);
}

void print_summary(const Console& console, Recording recording, KeyList defined, const char* source_name, bool filled)
{
    uint16_t written = write_macros(recording, defined, put_nothing, note_nothing);
    print_number(console, written);
    console.text(written == 1 ? text_macro_recorded : text_macros_recorded);
    for (uint8_t n = 0; n < temporary_name_room && source_name[n]; ++n) console.character(source_name[n]);
    console.text(text_quote_end);
    print_notes(console, recording, defined);
    if (filled) print_room_filled(console);
}

}  // namespace keyquill::recorder
