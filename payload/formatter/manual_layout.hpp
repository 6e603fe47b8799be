// Places the manual's blocks on printed pages: a title page, the table of
// contents on page 1, and every section from a new page, 64 lines a page.
#pragma once
#include <string>
#include <vector>
#include "payload/formatter/manual_document.hpp"

namespace keyquill::manual {

inline constexpr int page_length = 64;
inline constexpr int line_width = 71;         // columns, after tab expansion
inline constexpr int tab_width = 8;
inline constexpr int body_margin = 9;         // a tab and a blank
inline constexpr int paragraph_indent = 3;    // first line of a paragraph
inline constexpr int contents_indent = 3;     // second-level contents entries
inline constexpr int title_page_blank_lines = 30;
inline constexpr int section_title_row = 7;   // rows count from 1
inline constexpr int first_text_row = 6;      // row 5 stays empty
inline constexpr int last_text_row = 62;      // row 63 stays empty
inline constexpr int page_number_row = 64;

struct ContentsEntry {
    int level;  // 1 main section or appendix, 2 subsection
    std::string title;
    int page;
};

struct Manual {
    std::vector<std::string> lines;  // every line of the file, tabs in, no CR LF
    std::vector<ContentsEntry> contents;
    int pages = 0;
};

// Fails (std::runtime_error) when a line would be wider than line_width or
// the contents do not fit page 1.
Manual lay_out(const Document& document);

// The file's bytes: CR LF after every line, then a line of two form feeds
// and the end-of-file byte 1Ah.
std::string manual_bytes(const Manual& manual);

}  // namespace keyquill::manual
