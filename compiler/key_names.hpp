// The vocabulary read backwards: the name of the expression key that yields
// a key word, and which characters a macro body holds as themselves. One
// naming for every program that writes source text (the recorder, the
// decompiler, the listing) and for the tables made for assembly.
// Freestanding and constexpr: a DOS image may hold it.
#pragma once
#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

// Text mode delivers 1Ch to FEh but DEL as the characters themselves; "{"
// always opens a name.
inline constexpr uint8_t first_body_character = 0x1C;
inline constexpr uint8_t last_body_character = 0xFE;
inline constexpr uint8_t del_character = 0x7F;

constexpr bool body_character(uint8_t c)
{
    return c >= first_body_character && c <= last_body_character && c != del_character && c != '{';
}

// A name without braces, `length` characters at `text` (not terminated);
// length 0 when there is none.
struct KeyName {
    const char* text = nullptr;
    uint8_t length = 0;
    constexpr explicit operator bool() const { return length != 0; }
};

namespace detail {

constexpr size_t name_characters()
{
    size_t n = 0;
    for (const NamedKey& key : expression_keys) n += name_length(key.name);
    return n;
}

// The names in table order, run together, with each one's length and key
// number, so an image holds no pointer per name.
struct PackedNames {
    char text[name_characters()];
    uint8_t length[key_count];
    uint8_t number[key_count];
};

constexpr PackedNames pack_names()
{
    PackedNames names{};
    size_t at = 0;
    for (size_t i = 0; i < key_count; ++i) {
        const char* name = expression_keys[i].name;
        names.length[i] = uint8_t(name_length(name));
        names.number[i] = expression_keys[i].key_number;
        for (uint8_t k = 0; k < names.length[i]; ++k) names.text[at++] = name[k];
    }
    return names;
}

inline constexpr PackedNames packed_names = pack_names();
inline constexpr uint8_t no_name = 0xFF;

// The name that stands for each key number: of aliases the last in table
// order, the everyday one (ENTER, BELL); no_name for none or a directive.
constexpr std::array<uint8_t, key_number_count> name_each_number()
{
    std::array<uint8_t, key_number_count> names{};
    for (uint8_t& n : names) n = no_name;
    for (size_t i = 0; i < key_count; ++i)
        if (!is_directive(key_number_word(expression_keys[i].key_number)))
            names[expression_keys[i].key_number] = uint8_t(i);
    return names;
}
inline constexpr auto name_of_number = name_each_number();

constexpr size_t named_number_count()
{
    size_t n = 0;
    for (uint8_t name : name_of_number) n += name != no_name;
    return n;
}

// The named key numbers by ascending key word: a lookup halves it instead
// of passing every name.
constexpr std::array<uint8_t, named_number_count()> sort_numbers_by_key()
{
    std::array<uint8_t, named_number_count()> numbers{};
    size_t n = 0;
    for (uint8_t number = 0; number < key_number_count; ++number)
        if (name_of_number[number] != no_name) numbers[n++] = number;
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j > 0 && key_number_word(numbers[j - 1]) > key_number_word(numbers[j]); --j) {
            uint8_t t = numbers[j - 1];
            numbers[j - 1] = numbers[j];
            numbers[j] = t;
        }
    return numbers;
}
inline constexpr auto numbers_by_key = sort_numbers_by_key();

constexpr bool one_key_word_per_key_number()
{
    for (size_t i = 1; i < numbers_by_key.size(); ++i)
        if (key_number_word(numbers_by_key[i - 1]) == key_number_word(numbers_by_key[i])) return false;
    return true;
}
static_assert(one_key_word_per_key_number(), "two key numbers yield one key word: its name would be ambiguous");

// Name `index` of the table's order, found by its place in the packed text.
constexpr const char* name_text(uint8_t index)
{
    const char* at = packed_names.text;
    for (uint8_t i = 0; i < index; ++i) at += packed_names.length[i];
    return at;
}

}  // namespace detail

// The name of the expression key that yields `key`: of aliases the last in
// table order, the everyday one (ENTER, BELL). None for a key word no
// character expression key yields, and for the directive codes.
constexpr KeyName key_name(KeyWord key)
{
    size_t low = 0, high = detail::numbers_by_key.size();
    while (low < high) {
        size_t middle = (low + high) / 2;
        const uint8_t number = detail::numbers_by_key[middle];
        const KeyWord found = key_number_word(number);
        if (found == key) {
            const uint8_t name = detail::name_of_number[number];
            return {detail::name_text(name), detail::packed_names.length[name]};
        }
        if (found < key) low = middle + 1;
        else high = middle;
    }
    return {};
}

// The key word a name (capitals, no braces) stands for; 0 when it is no
// name or a directive's.
constexpr KeyWord named_key_word(const char* name, uint8_t length)
{
    const char* at = detail::packed_names.text;
    for (size_t i = 0; i < detail::key_count; at += detail::packed_names.length[i], ++i) {
        if (detail::packed_names.length[i] != length) continue;
        uint8_t k = 0;
        while (k < length && at[k] == name[k]) ++k;
        if (k == length) {
            KeyWord key = key_number_word(detail::packed_names.number[i]);
            return is_directive(key) ? 0 : key;
        }
    }
    return 0;
}

// True when a macro body holds `key` as the character itself: the
// character table gives that character exactly this key word.
constexpr bool written_as_character(KeyWord key)
{
    return body_character(ascii_of(key)) && character_key_word(ascii_of(key)) == key;
}

}  // namespace keyquill::compiler
