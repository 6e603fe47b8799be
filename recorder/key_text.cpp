#include "recorder/key_text.hpp"
#include "compiler/key_names.hpp"

namespace keyquill::recorder {

namespace {

char found_name[compiler::longest_key_name + 1];

}  // namespace

const char* key_name(KeyWord key)
{
    compiler::KeyName name = compiler::key_name(key);
    if (!name) return nullptr;
    for (uint8_t k = 0; k < name.length; ++k) found_name[k] = name.text[k];
    found_name[name.length] = 0;
    return found_name;
}

KeyWord named_key_word(const char* name, uint8_t length) { return compiler::named_key_word(name, length); }

uint8_t list_macro_keys(KeyWord* keys)
{
    bool named[compiler::key_number_count] = {};
    for (uint8_t number : compiler::detail::packed_names.number) named[number] = true;
    uint8_t count = 0;
    for (uint8_t n = 0; n < compiler::key_number_count; ++n) {
        KeyWord key = compiler::key_number_word(n);
        if (named[n] && key && is_macro_definable(key)) keys[count++] = key;
    }
    return count;
}

BodyForm body_form(KeyWord key)
{
    if (compiler::written_as_character(key)) return BodyForm::character;
    if (compiler::key_name(key)) return BodyForm::name;
    uint8_t c = ascii_of(key);
    if (compiler::body_character(c) || c == '{') return BodyForm::other_layout;
    return BodyForm::left_out;
}

}  // namespace keyquill::recorder
