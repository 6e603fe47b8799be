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
        for (uint8_t i = 0; i < expression_key_count; ++i) {
            const uint8_t* entry = expression_key_table.data() + expression_key_place(i);
            // The stored length is the group's; its header precedes the group.
            uint8_t length = group_length(entry);
            for (uint8_t k = 0; k < length; ++k) {
                if (entry[k] & prefix_byte) names[i] += name_prefixes + (entry[k] & ~prefix_byte);
                else names[i] += char(entry[k]);
            }
            key_numbers[i] = entry[length];
        }
    }

    // The stored length of the names of the group that holds `entry`.
    static uint8_t group_length(const uint8_t* entry)
    {
        const uint8_t* group = expression_key_table.data();
        for (;;) {
            uint8_t length = group[0], count = group[1];
            const uint8_t* end = group + 2 + count * (length + 1);
            if (entry < end) return length;
            group = end;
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
