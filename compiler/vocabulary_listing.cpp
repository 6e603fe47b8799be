#include "compiler/vocabulary_listing.hpp"
#include <string>
#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

namespace {

// The names in full, decoded once from the table the scanner reads.
struct DecodedTable {
    std::string names[expression_key_count];
    uint8_t key_numbers[expression_key_count];

    DecodedTable()
    {
        const uint8_t* entry = expression_key_table.data();
        for (uint8_t i = 0; i < expression_key_count; ++i) {
            for (; *entry; ++entry) {
                if (*entry & prefix_byte) names[i] += name_prefixes + (*entry & ~prefix_byte);
                else names[i] += char(*entry);
            }
            key_numbers[i] = entry[1];
            entry += 2;
        }
    }
};

const DecodedTable& decoded()
{
    static const DecodedTable table;
    return table;
}

}  // namespace

ExpressionKeyEntry expression_key_entry(uint8_t index)
{
    const DecodedTable& table = decoded();
    uint8_t number = table.key_numbers[index];
    KeyWord key = key_number_word(number);
    return ExpressionKeyEntry{table.names[index].c_str(), number, key, is_directive(key),
                              is_macro_definable(key)};
}

}  // namespace keyquill::compiler
