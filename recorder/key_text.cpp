#include "recorder/key_text.hpp"
#include "compiler/vocabulary.hpp"

namespace keyquill::recorder {

namespace {

using compiler::detail::expression_keys;
constexpr uint8_t key_count = sizeof expression_keys / sizeof expression_keys[0];

// Text mode delivers 1Ch to FEh but DEL; "{" always opens a name.
constexpr uint8_t first_body_character = 0x1C;
constexpr uint8_t last_body_character = 0xFE;
constexpr uint8_t del = 0x7F;

bool body_character(uint8_t c)
{
    return c >= first_body_character && c <= last_body_character && c != del && c != '{';
}

}  // namespace

const char* key_name(KeyWord key)
{
    const char* found = nullptr;
    for (uint8_t i = 0; i < key_count; ++i)
        if (compiler::key_number_word(expression_keys[i].key_number) == key) found = expression_keys[i].name;
    return is_directive(key) ? nullptr : found;
}

KeyWord named_key_word(const char* name, uint8_t length)
{
    for (uint8_t i = 0; i < key_count; ++i) {
        const char* n = expression_keys[i].name;
        uint8_t k = 0;
        while (k < length && n[k] == name[k]) ++k;
        if (k == length && !n[k]) {
            KeyWord key = compiler::key_number_word(expression_keys[i].key_number);
            return is_directive(key) ? 0 : key;
        }
    }
    return 0;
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
