#include "recorder/defined_keys.hpp"
#include "recorder/key_text.hpp"

namespace keyquill::recorder {

namespace {

// The characters key-name mode keeps, small letters as capitals; 0 for the
// ones it drops.
uint8_t name_character(uint8_t c)
{
    if (c >= 'a' && c <= 'z') return uint8_t(c - 0x20);
    if ((c >= 0x2A && c <= 0x39) || c == '=' || (c >= 'A' && c <= ']') || c == '{' || c == '}') return c;
    return 0;
}

bool names(const DefinedKeys& d, const char* name)
{
    uint8_t k = 0;
    while (k < d.name_length && name[k] == d.name[k]) ++k;
    return k == d.name_length && !name[k];
}

void name_complete(DefinedKeys& d)
{
    if (d.key_follows) {
        KeyWord key = named_key_word(d.name, d.name_length);
        if (key && d.count < defined_keys_room) d.keys[d.count++] = key;
    }
    d.key_follows = names(d, key_directive) || names(d, toggle_directive);
}

}  // namespace

void start_defined_keys(DefinedKeys& d)
{
    d.count = 0;
    d.name_length = 0;
    d.in_braces = false;
    d.key_follows = false;
}

void take_source_byte(DefinedKeys& d, uint8_t byte)
{
    uint8_t c = name_character(byte);
    if (!c) return;
    if (!d.in_braces) {
        d.in_braces = c == '{';
        d.name_length = 0;
        return;
    }
    if (c == '}') {
        d.in_braces = false;
        name_complete(d);
        return;
    }
    d.name[d.name_length++] = char(c);
    if (d.name_length == name_room) {  // not closed: the compiler reads on after it
        d.in_braces = false;
        d.key_follows = false;
    }
}

}  // namespace keyquill::recorder
