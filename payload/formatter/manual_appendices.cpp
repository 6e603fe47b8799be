#include "payload/formatter/manual_appendices.hpp"

namespace keyquill::manual {

Generators appendix_generators(const std::string& prologue_source)
{
    return Generators{
        {"expression-keys", [](Explanations&) { return expression_key_blocks(); }},
        {"messages",
         [prologue_source](Explanations& explanations) {
             // Both images print the prologue's message: it is one of both lists.
             std::vector<ProgramMessage> compiler = compiler_messages(), player = player_messages();
             compiler.push_back(prologue_message(prologue_source));
             player.push_back(prologue_message(prologue_source));
             return message_blocks(compiler, player, explanations);
         }},
    };
}

}  // namespace keyquill::manual
