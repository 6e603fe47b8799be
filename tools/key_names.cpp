#include "tools/key_names.hpp"
#include <map>
#include "compiler/vocabulary.hpp"
#include "compiler/vocabulary_listing.hpp"

namespace keyquill::tools {

namespace {

// Text mode delivers 1Ch to FEh except DEL; everything else in a body is a name.
constexpr uint8_t first_body_character = 0x1C;
constexpr uint8_t del = 0x7F;
constexpr uint8_t last_body_character = 0xFE;

const std::map<KeyWord, std::string>& names_by_key_word()
{
    static const std::map<KeyWord, std::string> names = [] {
        std::map<KeyWord, std::string> m;
        for (uint8_t i = 0; i < compiler::expression_key_count; ++i) {
            compiler::ExpressionKeyEntry entry = compiler::expression_key_entry(i);
            if (!entry.directive) m[entry.key_word] = std::string("{") + entry.name + "}";
        }
        return m;
    }();
    return names;
}

}  // namespace

std::string key_name_text(KeyWord key)
{
    auto found = names_by_key_word().find(key);
    return found == names_by_key_word().end() ? std::string() : found->second;
}

std::string keystroke_text(KeyWord key)
{
    uint8_t c = ascii_of(key);
    if (c >= first_body_character && c <= last_body_character && c != del && c != '{' &&
        compiler::character_key_word(c) == key)
        return std::string(1, char(c));
    return key_name_text(key);
}

}  // namespace keyquill::tools
