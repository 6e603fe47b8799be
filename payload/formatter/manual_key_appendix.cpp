// Appendix C from the compiler's expression key table: one row per key
// number, its first name, the other names (aliases), the definable mark,
// the ASCII code and the key word.
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <stdexcept>
#include "compiler/vocabulary.hpp"
#include "compiler/vocabulary_listing.hpp"
#include "payload/formatter/manual_appendices.hpp"

namespace keyquill::manual {
namespace {

// One printed row; names has at least one element, because a row is created from its first table
// entry.
struct KeyRow {
    std::vector<std::string> names;  // the first in table order, then the aliases
    KeyWord key;
    bool directive;
    bool macro_definable;
};

// Groups the table by key number. The first entry with a number fixes the row's place, key word
// and flags; a later one with the same number adds its name and nothing else.
std::vector<KeyRow> rows_from_table()
{
    using namespace keyquill::compiler;
    std::vector<KeyRow> rows;
    std::map<uint8_t, size_t> row_of_number;
    for (uint8_t index = 0; index < expression_key_count; ++index) {
        ExpressionKeyEntry entry = expression_key_entry(index);
        auto found = row_of_number.find(entry.key_number);
        if (found == row_of_number.end()) {
            // The size before the push is the index the new row gets, so this line must come
            // before push_back.
            row_of_number[entry.key_number] = rows.size();
            rows.push_back(KeyRow{{entry.name}, entry.key_word, entry.directive, entry.macro_definable});
        } else {
            rows[found->second].names.push_back(entry.name);
        }
    }
    if (rows.empty()) throw std::runtime_error("the expression key table is empty");
    return rows;
}

// Text as wide as the column or wider comes back unchanged, with no blank after it, and pushes the
// rest of its row to the right.
std::string padded(std::string text, size_t width)
{
    if (text.size() < width) text += std::string(width - text.size(), ' ');
    return text;
}

}  // namespace

std::vector<Block> expression_key_blocks()
{
    Block table = make_block(BlockKind::table);
    // The four widths add up to 47, so the key word starts 47 columns into the row. Header and
    // rows use the same constants and stay aligned.
    const size_t name_width = 18, other_width = 16, mark_width = 6, ascii_width = 7;
    table.header = {padded("Expression key", name_width) + padded("Secondary", other_width) +
                        padded("Def.", mark_width) + padded("ASCII", ascii_width) + "Key word",
                    padded("--------------", name_width) + padded("---------", other_width) +
                        padded("----", mark_width) + padded("-----", ascii_width) + "--------"};
    for (const KeyRow& row : rows_from_table()) {
        std::string others;
        // Starts at 1 because names[0] has its own column: names A, B and C give "{B}, {C}" here.
        for (size_t n = 1; n < row.names.size(); ++n)
            others += (n > 1 ? ", {" : "{") + row.names[n] + "}";
        char ascii[8], word[16];
        if (row.directive) {
            std::snprintf(ascii, sizeof ascii, "  -");
            std::snprintf(word, sizeof word, "directive");
        } else {
            // A right-aligned decimal number of three columns, then at least four upper-case hex
            // digits: 3Bh is shown as "003Bh".
            std::snprintf(ascii, sizeof ascii, "%3u", unsigned(ascii_of(row.key)));
            std::snprintf(word, sizeof word, "%04Xh", unsigned(row.key));
        }
        table.lines.push_back(padded("{" + row.names[0] + "}", name_width) +
                              padded(others, other_width) +
                              padded(row.macro_definable ? " *" : "", mark_width) +
                              padded(ascii, ascii_width) + word);
    }
    return {table};
}

}  // namespace keyquill::manual
