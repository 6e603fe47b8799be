// The manual as the markup describes it: sections of blocks, before any
// line is placed on a page.
#pragma once
#include <string>
#include <vector>

namespace keyquill::manual {

enum class BlockKind {
    paragraph,   // filled text, first line indented further
    item,        // filled text behind a hanging label ("-", "Cause:")
    verbatim,    // lines kept as written
    table,       // header lines repeated on every page, then one line per row
    subsection,  // a second-level title
};

struct Block {
    BlockKind kind = BlockKind::paragraph;
    std::string text;                 // paragraph, item, subsection title
    std::string label;                // item
    int hang = 0;                     // item: columns from label to text
    int indent = 0;                   // columns beyond the body margin
    std::vector<std::string> lines;   // verbatim lines, table rows
    std::vector<std::string> header;  // table
    bool keep_with_next = false;      // never end a page after this block
    bool tight = false;               // no empty line before this block
};

inline Block make_block(BlockKind kind)
{
    Block block;
    block.kind = kind;
    return block;
}

struct Section {
    std::string title;                // mixed case, as the contents show it
    std::vector<Block> blocks;
};

// A sample source file shown in the manual, with the counts the compiler
// must print for it.
struct Sample {
    std::string name;
    std::vector<std::string> lines;
    int macros = 0;
    int source_lines() const { return int(lines.size()) + 1; }  // line feeds + 1
};

struct Document {
    std::string title;                // "Keyquill; Version 1.00"
    std::string subtitle;
    std::string author;
    std::string notice;               // title page
    std::string running_notice;       // line 4 of every page
    std::vector<Section> sections;
    std::vector<Sample> samples;
};

}  // namespace keyquill::manual
