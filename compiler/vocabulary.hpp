// The compiler's vocabulary: the expression key names and the key word each
// yields, the directive codes, and the key word of every plain character.
// These tables are the only list of keys: the compiler, the manual's key
// appendix and the tests all read them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::compiler {

// The directive codes: never stored, the compile loop acts on them.
inline constexpr KeyWord directive_break = 0xF900;
inline constexpr KeyWord directive_on = 0xFA00;
inline constexpr KeyWord directive_off = 0xFB00;
inline constexpr KeyWord directive_macrotoggle = 0xFC00;
inline constexpr KeyWord directive_key = 0xFD00;
inline constexpr KeyWord directive_start = 0xFE00;
inline constexpr KeyWord directive_stop = 0xFF00;

inline constexpr uint8_t key_number_count = 161;
inline constexpr uint8_t longest_key_name = 15;
inline constexpr uint8_t expression_key_table_end = 0xFF;

// The `key number table`: the key word of each key number, 0 to 160.
KeyWord key_number_word(uint8_t key_number);

// The key word of a character 1Ch to FEh as text mode delivers it.
KeyWord character_key_word(uint8_t character);

// Leading parts shared by many names, stored as one byte: prefix_byte plus
// the part's offset in this text. Name characters are all below 80h.
inline constexpr char name_prefixes[] = "CTRL\0ALT\0SHIFT\0NUMERIC";
inline constexpr uint8_t prefix_byte = 0x80;

namespace detail {

struct NamedKey {
    const char* name;
    uint8_t key_number;
};

// The table's order, the listing's, decides no lookup: every name is unique.
// Aliases share a number.
inline constexpr NamedKey expression_keys[] = {
    {"CTRLA", 0}, {"CTRLB", 1}, {"CTRLC", 2}, {"CTRLD", 3}, {"CTRLE", 4}, {"CTRLF", 5},
    {"CTRLG", 6}, {"CTRLH", 7}, {"CTRLI", 8}, {"CTRLJ", 9}, {"CTRLK", 10}, {"CTRLL", 11},
    {"CTRLM", 12}, {"CTRLN", 13}, {"CTRLO", 14}, {"CTRLP", 15}, {"CTRLQ", 16}, {"CTRLR", 17},
    {"CTRLS", 18}, {"CTRLT", 19}, {"CTRLU", 20}, {"CTRLV", 21}, {"CTRLW", 22}, {"CTRLX", 23},
    {"CTRLY", 24}, {"CTRLZ", 25}, {"EOF", 25}, {"ESC", 26}, {"ALT127", 27}, {"ALT255", 28},
    {"CTRL2", 29}, {"NULL", 29}, {"BACKTAB", 30},
    {"ALTQ", 31}, {"ALTW", 32}, {"ALTE", 33}, {"ALTR", 34}, {"ALTT", 35}, {"ALTY", 36},
    {"ALTU", 37}, {"ALTI", 38}, {"ALTO", 39}, {"ALTP", 40}, {"ALTA", 41}, {"ALTS", 42},
    {"ALTD", 43}, {"ALTF", 44}, {"ALTG", 45}, {"ALTH", 46}, {"ALTJ", 47}, {"ALTK", 48},
    {"ALTL", 49}, {"ALTZ", 50}, {"ALTX", 51}, {"ALTC", 52}, {"ALTV", 53}, {"ALTB", 54},
    {"ALTN", 55}, {"ALTM", 56},
    {"F1", 57}, {"F2", 58}, {"F3", 59}, {"F4", 60}, {"F5", 61}, {"F6", 62}, {"F7", 63},
    {"F8", 64}, {"F9", 65}, {"F10", 66},
    {"HOME", 67}, {"UPARROW", 68}, {"PGUP", 69}, {"CURSORLEFT", 70}, {"CURSORRIGHT", 71},
    {"END", 72}, {"DOWNARROW", 73}, {"PGDN", 74}, {"INS", 75}, {"DEL", 76},
    {"SHIFTF1", 77}, {"SHIFTF2", 78}, {"SHIFTF3", 79}, {"SHIFTF4", 80}, {"SHIFTF5", 81},
    {"SHIFTF6", 82}, {"SHIFTF7", 83}, {"SHIFTF8", 84}, {"SHIFTF9", 85}, {"SHIFTF10", 86},
    {"CTRLF1", 87}, {"CTRLF2", 88}, {"CTRLF3", 89}, {"CTRLF4", 90}, {"CTRLF5", 91},
    {"CTRLF6", 92}, {"CTRLF7", 93}, {"CTRLF8", 94}, {"CTRLF9", 95}, {"CTRLF10", 96},
    {"ALTF1", 97}, {"ALTF2", 98}, {"ALTF3", 99}, {"ALTF4", 100}, {"ALTF5", 101},
    {"ALTF6", 102}, {"ALTF7", 103}, {"ALTF8", 104}, {"ALTF9", 105}, {"ALTF10", 106},
    {"CTRLPRINTSCREEN", 107}, {"ECHO", 107}, {"CTRLCURSORLEFT", 108},
    {"CTRLCURSORRIGHT", 109}, {"CTRLEND", 110}, {"CTRLPGDN", 111}, {"CTRLHOME", 112},
    {"ALT1", 113}, {"ALT2", 114}, {"ALT3", 115}, {"ALT4", 116}, {"ALT5", 117},
    {"ALT6", 118}, {"ALT7", 119}, {"ALT8", 120}, {"ALT9", 121}, {"ALT0", 122},
    {"ALT-", 123}, {"ALT=", 124}, {"CTRLPGUP", 125}, {"{", 126},
    {"KEY", 127}, {"START", 128}, {"STOP", 129}, {"MACROTOGGLE", 130}, {"BREAK", 131},
    {"ON", 132}, {"OFF", 133},
    {"NUMERIC.", 134}, {"NUMERIC+", 135}, {"NUMERIC-", 136}, {"NUMERIC*", 137},
    {"NUMERIC/", 138}, {"NUMERIC=", 139}, {"NUMERIC0", 140}, {"NUMERIC1", 141},
    {"NUMERIC2", 142}, {"NUMERIC3", 143}, {"NUMERIC4", 144}, {"NUMERIC5", 145},
    {"NUMERIC6", 146}, {"NUMERIC7", 147}, {"NUMERIC8", 148}, {"NUMERIC9", 149},
    {"BEEP", 150}, {"BELL", 150}, {"BACKSPACE", 151}, {"TAB", 152}, {"LINEFEED", 153},
    {"CTRLENTER", 154}, {"RETURN", 155}, {"CR", 155}, {"ENTER", 155},
    {"CTRLBACKSPACE", 156}, {"CTRL\\", 157}, {"CTRL]", 158}, {"CTRL6", 159}, {"CTRL-", 160},
};

constexpr size_t name_length(const char* name)
{
    size_t n = 0;
    while (name[n]) ++n;
    return n;
}

// Length of the prefix that `name` starts with (see name_prefixes), or 0.
constexpr size_t prefix_at(const char* name, size_t offset)
{
    const char* prefix = name_prefixes + offset;
    size_t n = 0;
    while (prefix[n] && prefix[n] == name[n]) ++n;
    return prefix[n] ? 0 : n;
}

// A stored name: a prefix byte for a leading CTRL, ALT, SHIFT or NUMERIC,
// then the rest of the name.
struct StoredName {
    uint8_t prefix;  // 0 when none
    size_t skipped;  // characters the prefix byte stands for
};

// Where each prefix starts in name_prefixes.
inline constexpr uint8_t prefix_count = 4;
constexpr std::array<uint8_t, prefix_count> find_prefix_starts()
{
    std::array<uint8_t, prefix_count> starts{};
    for (size_t offset = 0, i = 0; offset < sizeof name_prefixes - 1; offset += name_length(name_prefixes + offset) + 1)
        starts[i++] = uint8_t(offset);
    return starts;
}
inline constexpr std::array<uint8_t, prefix_count> prefix_starts = find_prefix_starts();

constexpr StoredName stored_name(const char* name)
{
    for (size_t offset = 0; offset < sizeof name_prefixes - 1; offset += name_length(name_prefixes + offset) + 1)
        if (size_t n = prefix_at(name, offset)) return StoredName{uint8_t(prefix_byte | offset), n};
    return StoredName{0, 0};
}

// The packed table groups the names by their prefix byte (or none) and the
// length of the rest: each group is a header (that length, the prefix byte
// or 0, the bytes of its names), then the rest of each name followed by its key
// number. A lookup compares only the names of the text's own group and skips
// every other group at once; no name needs a terminator or its prefix byte.
inline constexpr uint8_t group_header_size = 3;

// A group as one number, prefix above length, to sort and compare by.
constexpr size_t group_of(const NamedKey& key)
{
    StoredName stored = stored_name(key.name);
    return size_t(stored.prefix) << 8 | (name_length(key.name) - stored.skipped);
}

inline constexpr size_t key_count = sizeof expression_keys / sizeof expression_keys[0];

// The names in packed order: by group, in list order within one.
constexpr std::array<uint8_t, key_count> packed_order()
{
    std::array<uint8_t, key_count> order{};
    for (size_t i = 0; i < key_count; ++i) order[i] = uint8_t(i);
    for (size_t i = 1; i < key_count; ++i)
        for (size_t j = i; j > 0 && group_of(expression_keys[order[j - 1]]) > group_of(expression_keys[order[j]]); --j) {
            uint8_t t = order[j - 1];
            order[j - 1] = order[j];
            order[j] = t;
        }
    return order;
}

constexpr size_t group_count()
{
    size_t groups = 0, last = 0;
    for (uint8_t i : packed_order())
        if (size_t g = group_of(expression_keys[i]); g != last) ++groups, last = g;
    return groups;
}

// The bytes of each group's names: a header holds them in one byte.
constexpr bool groups_fit_their_headers()
{
    size_t bytes = 0, last = 0;
    for (uint8_t i : packed_order()) {
        size_t g = group_of(expression_keys[i]);
        if (g != last) bytes = 0, last = g;
        bytes += (g & 0xFF) + 1;
        if (bytes > 0xFF) return false;
    }
    return true;
}
static_assert(groups_fit_their_headers(), "a group of names grew beyond what its header can count");

constexpr size_t packed_size()
{
    size_t size = 1 + group_header_size * group_count();
    for (const NamedKey& key : expression_keys) size += (group_of(key) & 0xFF) + 1;
    return size;
}

struct Packed {
    std::array<uint8_t, packed_size()> table;
    std::array<uint16_t, key_count> place;  // where each name's rest, in list order, is stored
};

constexpr Packed pack()
{
    Packed packed{};
    size_t at = 0, group_at = 0, last = 0;
    for (uint8_t i : packed_order()) {
        const NamedKey& key = expression_keys[i];
        size_t group = group_of(key);
        size_t n = group & 0xFF;
        if (group != last) {
            group_at = at;
            packed.table[at++] = uint8_t(group);
            packed.table[at++] = uint8_t(group >> 8);
            packed.table[at++] = 0;
            last = group;
        }
        packed.table[group_at + 2] = uint8_t(packed.table[group_at + 2] + n + 1);
        packed.place[i] = uint16_t(at);
        for (const char* c = key.name + stored_name(key.name).skipped; *c; ++c) packed.table[at++] = uint8_t(*c);
        packed.table[at++] = key.key_number;
    }
    packed.table[at] = expression_key_table_end;
    return packed;
}

inline constexpr Packed packed = pack();

}  // namespace detail

inline constexpr uint8_t expression_key_count = detail::key_count;

// `expression key table`, packed as the scanner reads it: groups of names of
// one prefix and length (see detail::pack); a byte FFh follows the last group.
inline constexpr std::array<uint8_t, detail::packed_size()> expression_key_table = detail::packed.table;

// Where entry `index` of the table's own order (the listing's) is stored in
// expression_key_table: the rest of its name, then its key number.
inline constexpr uint16_t expression_key_place(uint8_t index)
{
    return detail::packed.place[index];
}

}  // namespace keyquill::compiler
