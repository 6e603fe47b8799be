// The message of the prologue every DOS image opens with, read from its
// assembly text: the .ascii text at the label need_386, up to its line end.
#include <stdexcept>
#include "payload/formatter/manual_program_messages.hpp"

namespace keyquill::manual {

ProgramMessage prologue_message(const std::string& assembly)
{
    const std::string label = "need_386:", directive = ".ascii \"";
    size_t at = assembly.find(label);
    size_t open = at == std::string::npos ? at : assembly.find(directive, at);
    if (open == std::string::npos) throw std::runtime_error("the prologue has no need_386 text");
    open += directive.size();
    std::string text = assembly.substr(open, assembly.find_first_of("\\\"$", open) - open);
    if (text.empty()) throw std::runtime_error("the prologue's need_386 text is empty");
    return ProgramMessage{{text}, {text}};
}

}  // namespace keyquill::manual
