#include "recorder/source_writer.hpp"
#include "recorder/key_text.hpp"

namespace keyquill::recorder {

namespace {

uint16_t text_length(const char* text)
{
    uint16_t n = 0;
    while (text[n]) ++n;
    return n;
}

void put_text(PutText put, const char* text) { put(text, text_length(text)); }

void put_name(PutText put, const char* name)
{
    put("{", 1);
    put_text(put, name);
    put("}", 1);
}

// Index of the word after the 0 word that ends the macro at `at`.
uint16_t next_macro(Recording r, uint16_t at)
{
    while (at < r.count && r.words[at]) ++at;
    return uint16_t(at + 1);
}

bool recorded_again(Recording r, uint16_t at)
{
    for (uint16_t later = next_macro(r, at); later < r.count; later = next_macro(r, later))
        if (r.words[later] == r.words[at]) return true;
    return false;
}

bool recorded_before(Recording r, uint16_t at)
{
    for (uint16_t earlier = 0; earlier < at; earlier = next_macro(r, earlier))
        if (r.words[earlier] == r.words[at]) return true;
    return false;
}

bool listed(KeyList list, KeyWord key)
{
    for (uint16_t i = 0; i < list.count; ++i)
        if (list.keys[i] == key) return true;
    return false;
}

// The body's text, key word by key word; counts what the note tells.
struct BodyLine {
    PutText put;
    uint8_t column;

    void piece(const char* text, uint16_t length, bool braces)
    {
        uint16_t width = uint16_t(length + (braces ? 2 : 0));
        if (column && column + width > body_line_width) {
            put(line_end, 2);
            column = 0;
        }
        if (braces) put_name(put, text);
        else put(text, length);
        column = uint8_t(column + width);
    }

    void key(KeyWord key, MacroNote& note)
    {
        char c = char(ascii_of(key));
        switch (body_form(key)) {
        case BodyForm::other_layout:
            ++note.other_layout;
            [[fallthrough]];
        case BodyForm::character:
            if (c == '{') piece("{", 1, true);
            else piece(&c, 1, false);
            return;
        case BodyForm::name: {
            const char* name = key_name(key);
            piece(name, text_length(name), true);
            if (key == enter_key) {
                put(line_end, 2);
                column = 0;
            }
            return;
        }
        case BodyForm::left_out: ++note.left_out; return;
        }
    }
};

// A macro the compiler would refuse or cannot name is not written.
bool writable(Recording r, uint16_t at)
{
    if (!key_name(r.words[at])) return false;
    for (uint16_t i = uint16_t(at + 1); i < r.count && r.words[i]; ++i)
        if (body_form(r.words[i]) != BodyForm::left_out) return true;
    return false;
}

void write_macro(Recording r, uint16_t at, PutText put, MacroNote& note)
{
    put_text(put, macro_head);
    put_name(put, key_name(r.words[at]));
    put_text(put, macro_comment);
    BodyLine line{put, 0};
    for (uint16_t i = uint16_t(at + 1); i < r.count && r.words[i]; ++i) line.key(r.words[i], note);
    if (line.column) put(line_end, 2);
    put_text(put, macro_end);
}

}  // namespace

uint16_t write_macros(Recording recording, KeyList defined, PutText put, NoteMacro note)
{
    uint16_t written = 0;
    for (uint16_t at = 0; at < recording.count; at = next_macro(recording, at)) {
        if (recorded_again(recording, at)) continue;
        KeyWord key = recording.words[at];
        MacroNote n{key, 0, 0, recorded_before(recording, at), listed(defined, key), !writable(recording, at)};
        if (!n.dropped) {
            write_macro(recording, at, put, n);
            ++written;
        }
        note(n);
    }
    return written;
}

}  // namespace keyquill::recorder
