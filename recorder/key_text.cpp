#include "recorder/key_text.hpp"
#include "compiler/vocabulary.hpp"

namespace keyquill::recorder {

namespace {

using compiler::detail::expression_keys;
constexpr uint8_t key_count = sizeof expression_keys / sizeof expression_keys[0];

// The names in table order, run together, with each one's length and key
// number: built from the compiler's list at compile time, so the image
// holds no pointer per name.
constexpr size_t name_characters()
{
    size_t n = 0;
    for (const auto& key : expression_keys) n += compiler::detail::name_length(key.name);
    return n;
}

struct Names {
    char text[name_characters()];
    uint8_t length[key_count];
    uint8_t number[key_count];
};

constexpr Names pack_names()
{
    Names names{};
    size_t at = 0;
    for (uint8_t i = 0; i < key_count; ++i) {
        const char* name = expression_keys[i].name;
        names.length[i] = uint8_t(compiler::detail::name_length(name));
        names.number[i] = expression_keys[i].key_number;
        for (uint8_t k = 0; k < names.length[i]; ++k) names.text[at++] = name[k];
    }
    return names;
}

constexpr Names key_names = pack_names();

// Text mode delivers 1Ch to FEh but DEL; "{" always opens a name.
constexpr uint8_t first_body_character = 0x1C;
constexpr uint8_t last_body_character = 0xFE;
constexpr uint8_t del = 0x7F;

bool body_character(uint8_t c)
{
    return c >= first_body_character && c <= last_body_character && c != del && c != '{';
}

char found_name[compiler::longest_key_name + 1];

}  // namespace

const char* key_name(KeyWord key)
{
    if (is_directive(key)) return nullptr;
    const char* found = nullptr;
    uint8_t length = 0;
    const char* at = key_names.text;
    for (uint8_t i = 0; i < key_count; at += key_names.length[i], ++i)
        if (compiler::key_number_word(key_names.number[i]) == key) found = at, length = key_names.length[i];
    if (!found) return nullptr;
    for (uint8_t k = 0; k < length; ++k) found_name[k] = found[k];
    found_name[length] = 0;
    return found_name;
}

KeyWord named_key_word(const char* name, uint8_t length)
{
    const char* at = key_names.text;
    for (uint8_t i = 0; i < key_count; at += key_names.length[i], ++i) {
        if (key_names.length[i] != length) continue;
        uint8_t k = 0;
        while (k < length && at[k] == name[k]) ++k;
        if (k == length) {
            KeyWord key = compiler::key_number_word(key_names.number[i]);
            return is_directive(key) ? 0 : key;
        }
    }
    return 0;
}

uint8_t list_macro_keys(KeyWord* keys)
{
    bool named[compiler::key_number_count] = {};
    for (uint8_t i = 0; i < key_count; ++i) named[key_names.number[i]] = true;
    uint8_t count = 0;
    for (uint8_t n = 0; n < compiler::key_number_count; ++n) {
        KeyWord key = compiler::key_number_word(n);
        if (named[n] && key && is_macro_definable(key)) keys[count++] = key;
    }
    return count;
}

BodyForm body_form(KeyWord key)
{
    uint8_t c = ascii_of(key);
    if (body_character(c) && compiler::character_key_word(c) == key) return BodyForm::character;
    if (key_name(key)) return BodyForm::name;
    if (body_character(c) || c == '{') return BodyForm::other_layout;
    return BodyForm::left_out;
}

}  // namespace keyquill::recorder
