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
            const uint8_t* group = group_holding(entry);
            uint8_t length = group[0];
            if (group[1]) names[i] = name_prefixes + (group[1] & ~prefix_byte);
            names[i].append(reinterpret_cast<const char*>(entry), length);
            key_numbers[i] = entry[length];
        }
    }

    // The header of the group that holds `entry`.
    static const uint8_t* group_holding(const uint8_t* entry)
    {
        const uint8_t* group = expression_key_table.data();
        for (;;) {
            const uint8_t* end = group + detail::group_header_size + group[2];
            if (entry < end) return group;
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
