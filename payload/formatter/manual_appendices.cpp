#include "payload/formatter/manual_appendices.hpp"

namespace keyquill::manual {

Generators appendix_generators()
{
    return Generators{
        {"expression-keys", [](Explanations&) { return expression_key_blocks(); }},
        {"messages",
         [](Explanations& explanations) {
             return message_blocks(compiler_messages(), player_messages(), explanations);
         }},
    };
}

}  // namespace keyquill::manual
