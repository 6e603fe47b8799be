#include "compiler/vocabulary_listing.hpp"
#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

ExpressionKeyEntry expression_key_entry(uint8_t index)
{
    const uint8_t* entry = expression_key_table.data();
    for (;;) {
        const uint8_t* end = entry;
        while (*end) ++end;
        if (!index--) {
            KeyWord key = key_number_table[end[1]];
            return ExpressionKeyEntry{reinterpret_cast<const char*>(entry), end[1], key,
                                      is_directive(key), is_macro_definable(key)};
        }
        entry = end + 2;
    }
}

}  // namespace keyquill::compiler
