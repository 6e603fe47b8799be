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

namespace detail {

// `key number table`, as written here; an image holds it packed (below).
inline constexpr KeyWord key_number_table[key_number_count] = {
    // 0-25 CTRLA to CTRLZ: the letter's key and its place in the alphabet
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709, 0x240A,
    0x250B, 0x260C, 0x320D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414,
    0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A,
    // 26-30 ESC, ALT127, ALT255, CTRL2, BACKTAB
    0x011B, 0x007F, 0x00FF, 0x0300, 0x0F00,
    // 31-56 ALT and a letter, in keyboard order
    0x1000, 0x1100, 0x1200, 0x1300, 0x1400, 0x1500, 0x1600, 0x1700, 0x1800, 0x1900,
    0x1E00, 0x1F00, 0x2000, 0x2100, 0x2200, 0x2300, 0x2400, 0x2500, 0x2600,
    0x2C00, 0x2D00, 0x2E00, 0x2F00, 0x3000, 0x3100, 0x3200,
    // 57-66 F1 to F10
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400,
    // 67-76 HOME, UPARROW, PGUP, CURSORLEFT, CURSORRIGHT, END, DOWNARROW, PGDN, INS, DEL
    0x4700, 0x4800, 0x4900, 0x4B00, 0x4D00, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
    // 77-106 SHIFTF1 to SHIFTF10, CTRLF1 to CTRLF10, ALTF1 to ALTF10
    0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00,
    0x5E00, 0x5F00, 0x6000, 0x6100, 0x6200, 0x6300, 0x6400, 0x6500, 0x6600, 0x6700,
    0x6800, 0x6900, 0x6A00, 0x6B00, 0x6C00, 0x6D00, 0x6E00, 0x6F00, 0x7000, 0x7100,
    // 107-112 CTRLPRINTSCREEN, CTRLCURSORLEFT, CTRLCURSORRIGHT, CTRLEND, CTRLPGDN, CTRLHOME
    0x7200, 0x7300, 0x7400, 0x7500, 0x7600, 0x7700,
    // 113-125 ALT1 to ALT9, ALT0, ALT-, ALT=, CTRLPGUP
    0x7800, 0x7900, 0x7A00, 0x7B00, 0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000, 0x8100,
    0x8200, 0x8300, 0x8400,
    // 126 {
    0x1A7B,
    // 127-133 KEY, START, STOP, MACROTOGGLE, BREAK, ON, OFF
    directive_key, directive_start, directive_stop, directive_macrotoggle,
    directive_break, directive_on, directive_off,
    // 134-149 NUMERIC. + - * / = and NUMERIC0 to NUMERIC9
    0x532E, 0x4E2B, 0x4A2D, 0x372A, 0x352F, 0x0D3D,
    0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,
    // 150-160 BEEP, BACKSPACE, TAB, LINEFEED, CTRLENTER, RETURN, CTRLBACKSPACE,
    // CTRL\, CTRL], CTRL6, CTRL-
    0x0007, 0x0E08, 0x0F09, 0x000A, 0x1C0A, 0x1C0D, 0x0E7F, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,
};

// Packed: every scan byte, and the ASCII bytes that follow no rule. CTRLA
// to CTRLZ have their place in the alphabet; key numbers 29 to 125 have 0.
inline constexpr uint8_t letter_keys = 26;
inline constexpr uint8_t first_plain_key = 29;
inline constexpr uint8_t first_late_key = 126;
inline constexpr uint8_t early_irregular = first_plain_key - letter_keys;

constexpr std::array<uint8_t, key_number_count> pack_scans()
{
    std::array<uint8_t, key_number_count> scans{};
    for (uint8_t n = 0; n < key_number_count; ++n) scans[n] = scan_of(key_number_table[n]);
    return scans;
}

constexpr std::array<uint8_t, early_irregular + key_number_count - first_late_key> pack_irregular()
{
    std::array<uint8_t, early_irregular + key_number_count - first_late_key> ascii{};
    for (uint8_t n = letter_keys; n < first_plain_key; ++n) ascii[n - letter_keys] = ascii_of(key_number_table[n]);
    for (uint8_t n = first_late_key; n < key_number_count; ++n)
        ascii[n - first_late_key + early_irregular] = ascii_of(key_number_table[n]);
    return ascii;
}

inline constexpr std::array<uint8_t, key_number_count> key_scans = pack_scans();
inline constexpr auto irregular_ascii = pack_irregular();

constexpr KeyWord unpack(uint8_t n)
{
    uint8_t ascii = 0;
    if (n < letter_keys) ascii = uint8_t(n + 1);
    else if (n < first_plain_key) ascii = irregular_ascii[n - letter_keys];
    else if (n >= first_late_key) ascii = irregular_ascii[n - first_late_key + early_irregular];
    return make_key_word(key_scans[n], ascii);
}

constexpr bool packing_holds()
{
    for (uint8_t n = 0; n < key_number_count; ++n)
        if (unpack(n) != key_number_table[n]) return false;
    return true;
}
static_assert(packing_holds(), "the key number table no longer follows the packing rules");

// Scan codes of the US keyboard's keys for the characters 20h to 7Eh; the
// ASCII byte of each key word is the character itself.
inline constexpr uint8_t first_keyboard_character = 0x20;
inline constexpr uint8_t last_keyboard_character = 0x7E;
inline constexpr uint8_t keyboard_scan[last_keyboard_character - first_keyboard_character + 1] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

}  // namespace detail

// The `key number table`: the key word of each key number, 0 to 160.
constexpr KeyWord key_number_word(uint8_t key_number)
{
    return detail::unpack(key_number);
}

// The key word of a character 1Ch to FEh as text mode delivers it.
constexpr KeyWord character_key_word(uint8_t character)
{
    // 1Ch to 1Fh and 80h to FEh have no key of their own: scan code 0.
    uint8_t scan = 0;
    if (character >= detail::first_keyboard_character && character <= detail::last_keyboard_character)
        scan = detail::keyboard_scan[character - detail::first_keyboard_character];
    return make_key_word(scan, character);
}

}  // namespace keyquill::compiler
