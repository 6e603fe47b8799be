/*
 * Turns a document's blocks into the finished lines of the printed manual. Each block becomes a
 * chunk of positioned lines, a paginator spreads a section's chunks over pages, and emit_page
 * frames each page with titles and number. lay_out paginates the sections before it writes
 * anything, because the contents on page 1 need their page numbers, and emits the pages in the
 * same order afterwards. Widths are checked late, in render, so the steps before it may produce a
 * line that is too wide and leave the error to it.
 */
#include "payload/formatter/manual_layout.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace keyquill::manual {
namespace {

// Column counts from 0 and the text carries no indentation; render turns the column into tabs and
// blanks.
struct Line {
    int column = 0;
    std::string text;
    bool subsection_title = false;
};

// A run of lines that pagination handles as one piece.
struct Chunk {
    std::vector<Line> lines;
    std::vector<Line> header;      // repeated on each page a table continues on
    bool splittable = false;
    bool keep_with_next = false;
    bool tight = false;
    // The rows that must be free for the chunk to start on a page. A table needs its header and
    // one row. A paragraph of up to three lines counts whole, since any split would strand a
    // single line; a longer one needs two.
    int least_on_a_page() const
    {
        if (!splittable) return int(lines.size());
        if (!header.empty()) return int(header.size()) + 1;
        return lines.size() <= 3 ? int(lines.size()) : 2;
    }
};

// Trailing blanks go first, so they neither count toward the width nor reach the file. Column 12
// becomes one tab and four blanks.
std::string render(const Line& line)
{
    std::string text = line.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return "";
    if (line.column + int(text.size()) > line_width)
        throw std::runtime_error("line wider than " + std::to_string(line_width) +
                                 " columns: " + text);
    return std::string(size_t(line.column / tab_width), '\t') +
           std::string(size_t(line.column % tab_width), ' ') + text;
}

// A text of 20 characters starts at column (71 - 20) / 2 = 25. One wider than the line gets column
// 0, and render then rejects it.
Line centred(const std::string& text)
{
    int column = std::max(0, (line_width - int(text.size())) / 2);
    return Line{column, text};
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Greedy filling: the first line starts at first_column, the others at column.
std::vector<Line> fill(const std::string& text, int first_column, int column)
{
    std::vector<Line> lines;
    Line current{first_column, ""};
    for (const std::string& word : words_of(text)) {
        // The column where the next word would start, with the joining blank counted. At column 9
        // with 50 characters that is 60, so a word of 11 letters ends at 71 and fits, while one of
        // 12 starts a new line. A word too long for any line is placed alone and fails in render.
        int width = current.column + int(current.text.size()) + (current.text.empty() ? 0 : 1);
        if (!current.text.empty() && width + int(word.size()) > line_width) {
            lines.push_back(current);
            current = Line{column, ""};
        }
        if (!current.text.empty()) current.text += ' ';
        current.text += word;
    }
    if (!current.text.empty()) lines.push_back(current);
    return lines;
}

// Converts a block to lines at their final columns and decides how pagination may treat them.
Chunk chunk_of(const Block& block)
{
    Chunk chunk;
    chunk.keep_with_next = block.keep_with_next;
    chunk.tight = block.tight;
    int column = body_margin + block.indent;
    switch (block.kind) {
    case BlockKind::paragraph:
        chunk.lines = fill(block.text, column + paragraph_indent, column);
        chunk.splittable = true;
        // Text that introduces an example stays on the example's page.
        if (!block.text.empty() && block.text.back() == ':') chunk.keep_with_next = true;
        break;
    case BlockKind::item: {
        // The label always keeps a blank after it: "Cause:" has 6 characters, so its hang is at
        // least 7 whatever the markup asked for.
        int hang = std::max(block.hang, int(block.label.size()) + 1);
        chunk.lines = fill(block.text, column + hang, column + hang);
        // An item without text still prints its label, and front() below needs a line to exist.
        if (chunk.lines.empty()) chunk.lines.push_back(Line{column + hang, ""});
        Line& first = chunk.lines.front();
        // The text was filled as if it began at column + hang. Putting the padded label in front
        // and moving the column back by the same amount leaves its right edge where fill put it.
        first.text = block.label + std::string(size_t(hang - int(block.label.size())), ' ') + first.text;
        first.column = column;
        chunk.splittable = true;
        break;
    }
    case BlockKind::verbatim:
        for (const std::string& text : block.lines) chunk.lines.push_back(Line{column, text});
        break;
    case BlockKind::table:
        for (const std::string& text : block.header) chunk.header.push_back(Line{column, text});
        // On the first page the header is simply the first of the chunk's lines; chunk.header
        // serves the pages after it.
        chunk.lines = chunk.header;
        for (const std::string& text : block.lines) chunk.lines.push_back(Line{column, text});
        chunk.splittable = true;
        break;
    case BlockKind::subsection:
        // The flag sits on the title line and not on the dashes, so lay_out finds each subsection
        // once.
        chunk.lines = {Line{body_margin, block.text, true},
                       Line{body_margin, std::string(block.text.size(), '-')}};
        break;
    }
    return chunk;
}

// The text rows of one page, from its first text row on.
using PageText = std::vector<Line>;

// Spreads the chunks of one section over pages. A page is always open, as the constructor adds the
// first, so current() is valid from the start.
class Paginator {
public:
    // The first page is shorter because the section title takes rows from it; new_page switches to
    // the full 62 - 6 + 1 = 57 rows.
    explicit Paginator(int first_capacity) : capacity_(first_capacity) { pages_.emplace_back(); }

    void place(const std::vector<Chunk>& chunks)
    {
        for (size_t k = 0; k < chunks.size(); ++k) {
            const Chunk& chunk = chunks[k];
            // No empty line is put at the top of a page.
            int gap = current().empty() || chunk.tight ? 0 : 1;
            // A title and whatever it is kept with start on the same page.
            int need = gap;
            size_t j = k;
            // Adds up a chain of kept chunks: each counts in full, the one that ends the chain
            // only with its least part. A two-line title kept with a five-line paragraph, after
            // other text, needs 1 + 2 + 1 + 2 = 6 rows.
            while (chunks[j].keep_with_next && j + 1 < chunks.size()) {
                need += int(chunks[j].lines.size()) + (chunks[j + 1].tight ? 0 : 1);
                ++j;
            }
            need += chunks[j].least_on_a_page();
            // A chain too tall for any page is placed on an empty page anyway, where put may split
            // it.
            if (need > room() && !current().empty()) {
                new_page();
                gap = 0;
            }
            if (gap) current().push_back(Line{});
            put(chunk);
        }
    }

    std::vector<PageText> pages() const { return pages_; }

private:
    PageText& current() { return pages_.back(); }
    int room() { return capacity_ - int(current().size()); }
    void new_page()
    {
        pages_.emplace_back();
        capacity_ = last_text_row - first_text_row + 1;
    }

    // Copies the chunk's lines and opens new pages as needed. A chunk that is not splittable is
    // still divided when it is taller than the page.
    void put(const Chunk& chunk)
    {
        size_t at = 0;
        bool continued = false;
        while (at < chunk.lines.size()) {
            if (continued)
                for (const Line& line : chunk.header) current().push_back(line);
            int left = int(chunk.lines.size() - at);
            int fit = std::min(left, room());
            if (fit < left && chunk.splittable && chunk.header.empty()) {
                // Never leave one line of a paragraph alone on either page.
                if (left - fit < 2) fit = left - 2;
                // Fewer than two lines are not worth starting on a used page, so the whole rest
                // moves to the next one.
                if (fit < 2 && !current().empty()) fit = 0;
            }
            // An empty page has to take something, or the loop would go on opening pages without
            // placing a line.
            if (fit <= 0 && current().empty()) fit = std::min(left, room());
            for (int n = 0; n < fit; ++n) current().push_back(chunk.lines[at++]);
            if (at < chunk.lines.size()) {
                new_page();
                continued = true;
            }
        }
    }

    std::vector<PageText> pages_;
    int capacity_;
};

struct PageFrame {
    std::string running_title;
    std::string running_notice;
};

// Appends exactly page_length lines, so every page has the same height whatever its text.
// Continuation pages pass an empty section title and may start their text higher.
void emit_page(std::vector<std::string>& out, const PageFrame& frame, int number,
               const std::string& section_title, const PageText& text, int first_row)
{
    // One element more than the page has rows, so that the index is the row number; element 0 is
    // unused.
    std::vector<Line> rows(size_t(page_length) + 1);  // rows 1..64
    rows[1] = Line{0, "\f"};
    rows[3] = centred(frame.running_title);
    rows[4] = centred(frame.running_notice);
    if (!section_title.empty()) {
        rows[section_title_row] = centred(upper(section_title));
        rows[section_title_row + 1] = centred(std::string(section_title.size(), '='));
    }
    for (size_t n = 0; n < text.size(); ++n) {
        int row = first_row + int(n);
        // Without this check a surplus line would run into the empty row and the page number.
        if (row > last_text_row) throw std::runtime_error("page overfilled: " + section_title);
        rows[size_t(row)] = text[n];
    }
    rows[page_number_row] = centred("Page " + std::to_string(number));
    for (int row = 1; row <= page_length; ++row)
        out.push_back(row == 1 ? "\f" : render(rows[size_t(row)]));
}

// Contents lines: the title, a dot leader and the page number at the right
// margin; only a title that leaves no room for a leader of one dot goes on
// over two lines.
std::vector<Line> contents_lines(const std::vector<ContentsEntry>& entries)
{
    const std::string section_head = "Section:", page_head = "Page:";
    std::vector<Line> lines;
    Line heads{body_margin, section_head};
    // "Page:" starts at 71 - 5 = 66, which leaves 66 - 9 - 8 = 49 blanks after "Section:".
    int page_column = line_width - int(page_head.size());
    heads.text += std::string(size_t(page_column - body_margin - int(section_head.size())), ' ') + page_head;
    lines.push_back(heads);
    Line dashes{body_margin, std::string(section_head.size(), '-')};
    dashes.text += std::string(size_t(page_column - body_margin - int(section_head.size())), ' ') +
                   std::string(page_head.size(), '-');
    lines.push_back(dashes);
    lines.push_back(Line{});
    const int least_leader = 1;
    for (const ContentsEntry& entry : entries) {
        int column = body_margin + (entry.level == 2 ? contents_indent : 0);
        std::string number = std::to_string(entry.page);
        std::string title = entry.title;
        // The dots that fit between title and number, with a blank on each side. At column 9, a
        // title of 20 characters and page 12 leave 71 - 9 - 20 - 2 - 2 = 38.
        auto room_for = [&](int col, const std::string& t) {
            return line_width - col - int(t.size()) - 2 - int(number.size());
        };
        if (room_for(column, title) < least_leader) {
            // Takes the last blank at which the first part still fits its line, which leaves the
            // shortest possible rest for the line with the number. At column 9 the cut is at most
            // 61.
            size_t cut = title.rfind(' ', size_t(line_width - column - 1));
            while (cut != std::string::npos && cut > 0 &&
                   room_for(column + contents_indent, title.substr(cut + 1)) < least_leader)
                cut = title.rfind(' ', cut - 1);
            if (cut == std::string::npos || cut == 0)
                throw std::runtime_error("contents entry too long: " + title);
            lines.push_back(Line{column, title.substr(0, cut)});
            title = title.substr(cut + 1);
            column += contents_indent;
        }
        // At least one by now, through the test or the split above, so the conversion to size_t
        // never sees a negative count.
        int dots = room_for(column, title);
        lines.push_back(Line{column, title + " " + std::string(size_t(dots), '.') + " " + number});
    }
    return lines;
}

}  // namespace

Manual lay_out(const Document& document)
{
    Manual manual;
    PageFrame frame{document.title, document.running_notice};

    // The title page is written without a frame or number; the form feed that opens page 1 ends
    // it.
    for (int n = 0; n < title_page_blank_lines; ++n) manual.lines.push_back("");
    for (const std::string& text : {document.title, document.subtitle, document.author,
                                    std::string(), document.notice})
        manual.lines.push_back(render(text.empty() ? Line{} : centred(text)));

    // Sections first, so that the contents on page 1 know their pages.
    const int section_first_row = section_title_row + 3;
    struct Placed {
        std::string title;
        std::vector<PageText> pages;
    };
    std::vector<Placed> placed;
    // Page 1 belongs to the contents, so the first section starts on page 2.
    int page = 2;
    for (const Section& section : document.sections) {
        std::vector<Chunk> chunks;
        for (const Block& block : section.blocks) chunks.push_back(chunk_of(block));
        // Section text starts in row 10, so its first page holds 62 - 10 + 1 = 53 rows.
        Paginator paginator(last_text_row - section_first_row + 1);
        paginator.place(chunks);
        manual.contents.push_back(ContentsEntry{1, section.title, page});
        // A subsection's page is the page its title landed on.
        std::vector<PageText> pages = paginator.pages();
        size_t next_block = 0;
        for (size_t p = 0; p < pages.size(); ++p)
            for (const Line& line : pages[p]) {
                // Moves on to the next subsection block, so that next_block names the title
                // expected next. A title line that differs from it means blocks and pages have
                // come apart.
                while (next_block < section.blocks.size() &&
                       section.blocks[next_block].kind != BlockKind::subsection)
                    ++next_block;
                if (line.subsection_title) {
                    if (next_block == section.blocks.size() ||
                        line.text != section.blocks[next_block].text)
                        throw std::runtime_error("subsection out of order: " + line.text);
                    manual.contents.push_back(
                        ContentsEntry{2, line.text, page + int(p)});
                    ++next_block;
                }
            }
        if (next_block < section.blocks.size())
            throw std::runtime_error("subsection not found on its pages: " +
                                     section.blocks[next_block].text);
        page += int(pages.size());
        placed.push_back(Placed{section.title, pages});
    }

    PageText contents = contents_lines(manual.contents);
    // The contents have the same 53 rows; the heads and the empty line take three, which leaves 50
    // for entry lines.
    if (section_first_row + int(contents.size()) - 1 > last_text_row)
        throw std::runtime_error("the table of contents does not fit page 1");
    emit_page(manual.lines, frame, 1, "Table of Contents", contents, section_first_row);
    // Counts again from 2 over the same pages in the same order, so the printed numbers agree with
    // the contents.
    page = 2;
    for (const Placed& section : placed)
        for (size_t p = 0; p < section.pages.size(); ++p, ++page)
            emit_page(manual.lines, frame, page, p == 0 ? section.title : "",
                      section.pages[p], p == 0 ? section_first_row : first_text_row);
    // The counter stands one past the last page. The contents page is included, the title page is
    // not.
    manual.pages = page - 1;
    return manual;
}

std::string manual_bytes(const Manual& manual)
{
    std::string bytes;
    for (const std::string& line : manual.lines) bytes += line + "\r\n";
    bytes += "\f\f\r\n\x1A";
    return bytes;
}

}  // namespace keyquill::manual
