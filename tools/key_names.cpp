#include "tools/key_names.hpp"
#include "compiler/key_names.hpp"

namespace keyquill::tools {

std::string key_name_text(KeyWord key)
{
    compiler::KeyName name = compiler::key_name(key);
    return name ? "{" + std::string(name.text, name.length) + "}" : std::string();
}

std::string keystroke_text(KeyWord key)
{
    return compiler::written_as_character(key) ? std::string(1, char(ascii_of(key))) : key_name_text(key);
}

}  // namespace keyquill::tools
