#include "payload/formatter/manual_appendices.hpp"

namespace keyquill::manual {

Generators appendix_generators(const std::string& player_message_source)
{
    return Generators{
        {"expression-keys", [](Explanations&) { return expression_key_blocks(); }},
        {"messages",
         [player_message_source](Explanations& explanations) {
             return message_blocks(compiler_messages(), player_messages(player_message_source),
                                   explanations);
         }},
    };
}

}  // namespace keyquill::manual
