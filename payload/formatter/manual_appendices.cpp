#include "payload/formatter/manual_appendices.hpp"

namespace keyquill::manual {

Generators appendix_generators(const std::string& prologue_source)
{
    return Generators{
        {"expression-keys", [](Explanations&) { return expression_key_blocks(); }},
        {"messages",
         [prologue_source](Explanations& explanations) {
             // Only the compiler opens with the prologue that refuses a
             // processor older than the 386; the player runs on an 8086.
             std::vector<ProgramMessage> compiler = compiler_messages();
             compiler.push_back(prologue_message(prologue_source));
             return message_blocks(compiler, player_messages(), explanations);
         }},
    };
}

}  // namespace keyquill::manual
