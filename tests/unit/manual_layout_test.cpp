// The built manual, KEYQUILL.DOC, read back as a printer would see it: the
// byte rules, the page frame, the section title lines and a table of
// contents whose page numbers are where each section really starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <cstring>

#include "compiler/compilation.hpp"
#include "compiler/diagnostics.hpp"
#include "compiler/driver_texts.hpp"
#include "compiler/vocabulary.hpp"
#include "compiler/vocabulary_listing.hpp"

#ifndef KEYQUILL_DOC_PATH
#error "KEYQUILL_DOC_PATH names the built manual"
#endif

namespace {

constexpr int width = 71;
constexpr int page_length = 64;
constexpr int title_page_lines = 35;  // 30 empty lines and the title block
const std::string running_title = "Keyquill; Version 1.00";

std::string manual_bytes()
{
    std::ifstream in(KEYQUILL_DOC_PATH, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines before the closing form feeds and 1Ah, without their CR LF.
std::vector<std::string> manual_lines()
{
    std::string bytes = manual_bytes();
    const std::string closing = "\f\f\r\n\x1A";
    std::vector<std::string> lines;
    if (bytes.size() < closing.size()) return lines;
    std::string body = bytes.substr(0, bytes.size() - closing.size());
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find("\r\n", at);
        if (end == std::string::npos) end = body.size();
        lines.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string expanded(const std::string& line)
{
    std::string out;
    for (char c : line) {
        if (c == '\t') out += std::string(8 - out.size() % 8, ' ');
        else out += c;
    }
    return out;
}

int indent_of(const std::string& line)
{
    std::string e = expanded(line);
    size_t first = e.find_first_not_of(' ');
    return first == std::string::npos ? -1 : int(first);
}

std::string text_of(const std::string& line)
{
    std::string e = expanded(line);
    size_t first = e.find_first_not_of(' ');
    return first == std::string::npos ? "" : e.substr(first);
}

// Centred on the 71 columns: the margins on either side differ by one at most.
bool centred(const std::string& line, const std::string& text)
{
    if (text_of(line) != text) return false;
    int left = indent_of(line), right = width - left - int(text.size());
    return right >= 0 && std::abs(left - right) <= 1;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

struct Page {
    std::vector<std::string> rows;  // rows[1] .. rows[64]
    const std::string& row(int n) const { return rows[size_t(n)]; }
};

std::vector<Page> pages_of(const std::vector<std::string>& lines)
{
    std::vector<Page> pages;
    for (size_t at = title_page_lines; at + page_length <= lines.size(); at += page_length) {
        Page page;
        page.rows.push_back("");
        for (int n = 0; n < page_length; ++n) page.rows.push_back(lines[at + size_t(n)]);
        pages.push_back(page);
    }
    return pages;
}

struct Entry {
    int level;
    std::string title;
    int page;
    int column = 0;        // of its first line
    bool wrapped = false;  // went on over a second line
};

// Where the dot leader of a contents line starts (the blank before it), or npos.
size_t leader_of(const std::string& text)
{
    size_t number = text.find_last_of(' ');
    if (number == std::string::npos || number + 1 == text.size() ||
        text.find_first_not_of("0123456789", number + 1) != std::string::npos)
        return std::string::npos;
    size_t dots = text.find_last_not_of('.', number - 1);
    return dots == std::string::npos || dots == number - 1 || text[dots] != ' ' ? std::string::npos : dots;
}

// The contents of page 1: an entry may go on over a second line, which
// then holds the dot leader and the page number.
std::vector<Entry> contents_of(const Page& page)
{
    std::vector<Entry> entries;
    std::optional<Entry> open;
    for (int row = 13; row < page_length; ++row) {
        const std::string& line = page.row(row);
        std::string text = text_of(line);
        if (text.empty()) continue;
        size_t leader = leader_of(text);
        if (leader == std::string::npos) {
            open = Entry{indent_of(line) == 9 ? 1 : 2, text, 0, indent_of(line), true};
            continue;
        }
        Entry entry = open ? *open : Entry{indent_of(line) == 9 ? 1 : 2, "", 0, indent_of(line)};
        if (open) entry.title += " ";
        entry.title += text.substr(0, leader);
        size_t number = text.find_last_of(' ');
        entry.page = std::stoi(text.substr(number + 1));
        EXPECT_EQ(text.find_first_not_of(". ", leader), number + 1) << "leader of " << entry.title;
        EXPECT_EQ(indent_of(line) + int(text.size()), width) << "page number of " << entry.title;
        entries.push_back(entry);
        open.reset();
    }
    EXPECT_FALSE(open) << "an entry without a page number: " << open->title;
    return entries;
}

TEST(ManualBytes, EndsWithTwoFormFeedsAndTheEndOfFileByte)
{
    std::string bytes = manual_bytes();
    ASSERT_GT(bytes.size(), 5u) << "no manual at " << KEYQUILL_DOC_PATH;
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "\f\f\r\n\x1A");
    EXPECT_EQ(bytes.find('\x1A'), bytes.size() - 1) << "TYPE would stop early";
}

TEST(ManualBytes, PlainTextLinesEndedByCrLf)
{
    std::string bytes = manual_bytes();
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            ASSERT_EQ(bytes[i + 1], '\n') << "CR without LF at byte " << i;
        }
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at byte " << i;
        }
        bool allowed = c == '\t' || c == '\f' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F);
        ASSERT_TRUE(allowed) << "byte " << int(c) << " at " << i;
    }
}

TEST(ManualLines, NoneWiderThan71ColumnsAfterTabExpansion)
{
    std::vector<std::string> lines = manual_lines();
    ASSERT_FALSE(lines.empty());
    for (size_t n = 0; n < lines.size(); ++n)
        EXPECT_LE(expanded(lines[n]).size(), size_t(width)) << "line " << n + 1 << ": " << lines[n];
}

TEST(ManualTitlePage, ThirtyEmptyLinesThenTheCentredTitleBlock)
{
    std::vector<std::string> lines = manual_lines();
    ASSERT_GT(lines.size(), size_t(title_page_lines));
    for (int n = 0; n < 30; ++n) EXPECT_EQ(lines[size_t(n)], "") << "line " << n + 1;
    EXPECT_TRUE(centred(lines[30], running_title)) << lines[30];
    EXPECT_TRUE(centred(lines[31], "User Documentation")) << lines[31];
    EXPECT_TRUE(centred(lines[32], text_of(lines[32])) && !text_of(lines[32]).empty()) << lines[32];
    EXPECT_EQ(lines[33], "");
    EXPECT_TRUE(centred(lines[34], text_of(lines[34])) && !text_of(lines[34]).empty()) << lines[34];
}

TEST(ManualPages, SixtyFourLinesInTheRunningFrame)
{
    std::vector<std::string> lines = manual_lines();
    ASSERT_EQ((lines.size() - title_page_lines) % page_length, 0u) << "a page is not 64 lines";
    std::vector<Page> pages = pages_of(lines);
    ASSERT_GT(pages.size(), 1u);
    const std::string notice = text_of(pages[0].row(4));
    EXPECT_FALSE(notice.empty());
    for (size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        std::string where = "page " + std::to_string(p + 1);
        EXPECT_EQ(page.row(1), "\f") << where;
        EXPECT_EQ(page.row(2), "") << where;
        EXPECT_TRUE(centred(page.row(3), running_title)) << where << ": " << page.row(3);
        EXPECT_TRUE(centred(page.row(4), notice)) << where << ": " << page.row(4);
        EXPECT_TRUE(centred(page.row(64), "Page " + std::to_string(p + 1))) << where << ": " << page.row(64);
        for (int row = 2; row <= page_length; ++row)
            EXPECT_EQ(page.row(row).find('\f'), std::string::npos) << where << " row " << row;
    }
}

TEST(ManualPages, BodyTextIndentedByATabAndABlank)
{
    std::vector<Page> pages = pages_of(manual_lines());
    for (size_t p = 0; p < pages.size(); ++p)
        for (int row = 5; row <= 63; ++row) {
            const std::string& line = pages[p].row(row);
            if (line.empty() || row == 7 || row == 8) continue;
            EXPECT_TRUE(line[0] == '\t' && indent_of(line) >= 9)
                << "page " << p + 1 << " row " << row << ": " << line;
        }
}

TEST(ManualContents, PageOneHoldsTheContentsWithItsColumnHeads)
{
    std::vector<Page> pages = pages_of(manual_lines());
    ASSERT_FALSE(pages.empty());
    const Page& page = pages[0];
    EXPECT_TRUE(centred(page.row(7), "TABLE OF CONTENTS")) << page.row(7);
    EXPECT_TRUE(centred(page.row(8), std::string(17, '='))) << page.row(8);
    EXPECT_EQ(text_of(page.row(10)).substr(0, 8), "Section:");
    EXPECT_EQ(text_of(page.row(10)).substr(text_of(page.row(10)).size() - 5), "Page:");
    EXPECT_EQ(text_of(page.row(11)).substr(0, 8), "--------");
    EXPECT_EQ(text_of(page.row(11)).substr(text_of(page.row(11)).size() - 5), "-----");
}

// The contents as the printed manual has them: level, title and the page
// each starts on; 33 pages in all.
struct PrintedEntry {
    int level;
    std::string title;
    int page;
};
const std::vector<PrintedEntry> printed_contents = {
    {1, "Foreword", 2},
    {1, "Introduction", 3},
    {2, "What is a macro?", 3},
    {2, "What are the special features of Keyquill?", 3},
    {2, "Do I have all the system files for Keyquill?", 4},
    {2, "What do I need to use Keyquill?", 4},
    {1, "Creating source files", 6},
    {2, "Expression keys", 6},
    {2, "Directive expression keys", 6},
    {2, "{BREAK} option", 7},
    {2, "{MACROTOGGLE} option", 7},
    {2, "Defining macros", 8},
    {1, "Compiling source files", 10},
    {2, "ASCII requirements", 10},
    {2, "Using the command line to specify files", 10},
    {2, "Using prompts to specify files", 11},
    {2, "What if an error occurs?", 11},
    {2, "What good is source file after compiling?", 12},
    {2, "How to tell if a data file contains source file updates", 12},
    {1, "Installing macros", 13},
    {2, "Execution vs. DOS resident", 13},
    {2, "Installing Keyquill for use with an execution file", 13},
    {2, "Installing Keyquill to remain DOS resident", 14},
    {2, "Using {BREAK} and {MACROTOGGLE}", 14},
    {2, "General macro operation facts", 15},
    {2, "Multiple installations", 15},
    {1, "Appendix A: Errors and appropriate actions", 16},
    {2, "Errors common to BOTH MACRO.COM and COMPILER.COM", 16},
    {2, "Errors common ONLY to MACRO.COM", 17},
    {2, "Errors common ONLY to COMPILER.COM", 18},
    {1, "Appendix B: Questions you might ask and their answers", 21},
    {1, "Appendix C: List of expression keys", 24},
    {1, "Appendix D: Technical structure of the data file", 28},
    {1, "Appendix E: Text editors and determining compatibility", 29},
    {2, "How to determine if your word processor is compatible", 29},
    {2, "Alternatives to text editors", 29},
    {2, "Suggested text editors", 30},
    {1, "Appendix F: Use and distribution of Freeware", 32},
    {1, "Appendix G: How to make a contribution for Keyquill", 33},
};
constexpr size_t printed_pages = 33;

TEST(ManualContents, ListsTheSectionsInTheirOrder)
{
    std::vector<Page> pages = pages_of(manual_lines());
    ASSERT_FALSE(pages.empty());
    std::vector<Entry> entries = contents_of(pages[0]);
    ASSERT_EQ(entries.size(), printed_contents.size());
    for (size_t n = 0; n < printed_contents.size(); ++n) {
        EXPECT_EQ(entries[n].level, printed_contents[n].level) << entries[n].title;
        EXPECT_EQ(entries[n].title, printed_contents[n].title) << "entry " << n + 1;
    }
}

// The pages the contents give are the printed manual's, so that a reader's
// page references hold: a change of wording must not move a section.
TEST(ManualContents, EachSectionOnItsPrintedPage)
{
    std::vector<Page> pages = pages_of(manual_lines());
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.size(), printed_pages);
    std::vector<Entry> entries = contents_of(pages[0]);
    ASSERT_EQ(entries.size(), printed_contents.size());
    for (size_t n = 0; n < printed_contents.size(); ++n)
        EXPECT_EQ(entries[n].page, printed_contents[n].page) << printed_contents[n].title;
}

// Each contents entry's page shows the section's title on rows 7 and 8, or
// the subsection's title underlined with dashes at the text margin.
TEST(ManualContents, PageNumbersAreWhereEachSectionStarts)
{
    std::vector<Page> pages = pages_of(manual_lines());
    ASSERT_FALSE(pages.empty());
    std::vector<Entry> entries = contents_of(pages[0]);
    ASSERT_FALSE(entries.empty());
    int previous = 1;
    std::vector<int> section_pages;
    for (const Entry& entry : entries) {
        ASSERT_GE(entry.page, previous) << entry.title;
        ASSERT_LE(entry.page, int(pages.size())) << entry.title;
        previous = entry.page;
        const Page& page = pages[size_t(entry.page - 1)];
        if (entry.level == 1) {
            section_pages.push_back(entry.page);
            EXPECT_TRUE(centred(page.row(7), upper(entry.title))) << entry.title << ": " << page.row(7);
            EXPECT_TRUE(centred(page.row(8), std::string(entry.title.size(), '='))) << entry.title;
            continue;
        }
        bool found = false;
        for (int row = 5; row < 63 && !found; ++row)
            found = page.row(row) == "\t " + entry.title &&
                    page.row(row + 1) == "\t " + std::string(entry.title.size(), '-');
        EXPECT_TRUE(found) << entry.title << " is not on page " << entry.page;
    }
    // Every other page continues a section: no title line on row 7 and 8.
    for (size_t p = 1; p < pages.size(); ++p) {
        bool starts = std::find(section_pages.begin(), section_pages.end(), int(p + 1)) != section_pages.end();
        std::string row8 = text_of(pages[p].row(8));
        bool underlined = !row8.empty() && row8.find_first_not_of('=') == std::string::npos;
        EXPECT_EQ(starts, underlined) << "page " << p + 1;
    }
}

// The text rows of the pages from a section's first page up to the next
// section's, as plain text.
std::vector<std::string> section_text(const std::string& title)
{
    std::vector<Page> pages = pages_of(manual_lines());
    std::vector<std::string> text;
    if (pages.empty()) return text;
    std::vector<Entry> entries = contents_of(pages[0]);
    for (size_t n = 0; n < entries.size(); ++n) {
        if (entries[n].title != title) continue;
        int last = int(pages.size());
        for (size_t m = n + 1; m < entries.size(); ++m)
            if (entries[m].level == 1) {
                last = entries[m].page - 1;
                break;
            }
        for (int p = entries[n].page; p <= last; ++p)
            for (int row = 5; row <= 63; ++row) text.push_back(text_of(pages[size_t(p - 1)].row(row)));
    }
    return text;
}

TEST(ManualAppendices, AppendixAShowsEveryCompilerMessage)
{
    std::vector<std::string> text = section_text("Appendix A: Errors and appropriate actions");
    ASSERT_FALSE(text.empty());
    for (uint8_t number = 0; number < keyquill::compiler::message_count; ++number) {
        std::string first(keyquill::compiler::message_text(number));
        first = first.substr(0, first.find_first_of("\r$"));
        while (!first.empty() && first.back() == ' ') first.pop_back();
        bool shown = std::any_of(text.begin(), text.end(),
                                 [&](const std::string& line) { return line.rfind(first, 0) == 0; });
        EXPECT_TRUE(shown) << "message " << int(number) << " \"" << first << "\"";
    }
}

// Every line of every message in the player's list, in its own words.
TEST(ManualAppendices, AppendixAShowsEveryPlayerMessageOfTheList)
{
    std::vector<std::string> text = section_text("Appendix A: Errors and appropriate actions");
    ASSERT_FALSE(text.empty());
    const char* const listed[] = {
#define PLAYER_MESSAGE(name, part, names_a_file, text) text,
#include "player/messages.def"
#undef PLAYER_MESSAGE
    };
    for (const char* message : listed) {
        std::istringstream lines(message);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            bool shown = std::any_of(text.begin(), text.end(),
                                     [&](const std::string& row) { return row.rfind(line, 0) == 0; });
            EXPECT_TRUE(shown) << "\"" << line << "\"";
        }
    }
}

TEST(ManualAppendices, AppendixCListsEveryExpressionKeyName)
{
    std::vector<std::string> text = section_text("Appendix C: List of expression keys");
    ASSERT_FALSE(text.empty());
    std::string all;
    for (const std::string& line : text) all += line + "\n";
    for (uint8_t index = 0; index < keyquill::compiler::expression_key_count; ++index) {
        keyquill::compiler::ExpressionKeyEntry entry = keyquill::compiler::expression_key_entry(index);
        std::string braced = "{" + std::string(entry.name) + "}";
        EXPECT_NE(all.find(braced), std::string::npos) << braced;
    }
    // Every directive row says so; every definable key carries the mark.
    for (uint8_t index = 0; index < keyquill::compiler::expression_key_count; ++index) {
        keyquill::compiler::ExpressionKeyEntry entry = keyquill::compiler::expression_key_entry(index);
        std::string braced = "{" + std::string(entry.name) + "}";
        for (const std::string& line : text) {
            if (line.rfind(braced + " ", 0) != 0) continue;
            EXPECT_EQ(line.find("directive") != std::string::npos, entry.directive) << line;
            EXPECT_EQ(line.find(" * ") != std::string::npos, entry.macro_definable) << line;
        }
    }
}

// An entry goes on over a second line only when its title, a leader of one
// dot and its page number do not fit the 71 columns on one.
TEST(ManualContents, AnEntryIsWrappedOnlyWhenItCannotStandOnOneLine)
{
    std::vector<Page> pages = pages_of(manual_lines());
    ASSERT_FALSE(pages.empty());
    std::vector<Entry> entries = contents_of(pages[0]);
    ASSERT_FALSE(entries.empty());
    for (const Entry& entry : entries) {
        int one_line = entry.column + int(entry.title.size()) + 3 + int(std::to_string(entry.page).size());
        EXPECT_EQ(entry.wrapped, one_line > width) << entry.title << ": " << one_line << " columns on one line";
    }
    auto compatible = std::find_if(entries.begin(), entries.end(), [](const Entry& e) {
        return e.title == "How to determine if your word processor is compatible";
    });
    ASSERT_NE(compatible, entries.end());
    EXPECT_FALSE(compatible->wrapped);
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string dos_dir()
{
    std::string doc = KEYQUILL_DOC_PATH;
    return doc.substr(0, doc.find_last_of('/') + 1);
}

// Every "$"-terminated text in an image's bytes, split into its lines: runs
// of printable characters, CR and LF before a "$". A byte of a table that
// happens to be printable may open a line; a line without a word of three
// letters is bytes of code or tables (the key table's packed names, the
// character table's pairs), not text.
std::vector<std::vector<std::string>> image_texts(const std::string& image)
{
    std::vector<std::vector<std::string>> texts;
    std::vector<std::string> lines;
    std::string line;
    auto has_word = [](const std::string& t) {
        int run = 0;
        for (char c : t) {
            run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
            if (run == 3) return true;
        }
        return false;
    };
    auto close_line = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (has_word(line)) lines.push_back(line);
        line.clear();
    };
    for (char c : image) {
        if (c == '$') {
            close_line();
            if (!lines.empty()) texts.push_back(lines);
            lines.clear();
        } else if (c == '\r' || c == '\n') {
            close_line();
        } else if (c >= 0x20 && c <= 0x7E) {
            line += c;
        } else {
            line.clear();
            lines.clear();
        }
    }
    return texts;
}

// What the images print that is not a message: the banners, and the
// compiler's prompts, warning and closing texts, which the chapter on
// compiling shows.
bool not_a_message(const std::vector<std::string>& text)
{
    if (text.front().rfind("Keyquill; Version", 0) == 0) return true;
    using namespace keyquill::compiler;
    std::string driver;
    for (const char* t : {text_source_prompt, text_data_prompt_start, text_data_prompt_end, text_overwrite_warning,
                          text_compiling, text_lines_read, text_macros_defined, text_errors_occurred})
        driver += t;
    return std::all_of(text.begin(), text.end(),
                       [&](const std::string& line) { return driver.find(line) != std::string::npos; });
}

TEST(ManualAppendices, AppendixANamesEveryMessageTheImagesCanPrint)
{
    std::vector<std::string> appendix = section_text("Appendix A: Errors and appropriate actions");
    ASSERT_FALSE(appendix.empty());
    std::string shown;
    for (const std::string& line : appendix) shown += line + "\n";
    int messages = 0;
    for (const char* image : {"MACRO.COM", "COMPILER.COM"}) {
        std::string bytes = file_bytes(dos_dir() + image);
        ASSERT_FALSE(bytes.empty()) << image;
        for (const std::vector<std::string>& text : image_texts(bytes)) {
            if (not_a_message(text)) continue;
            ++messages;
            for (const std::string& line : text) {
                std::string words = line.substr(line.find_first_not_of(' '));
                bool found = shown.find(words) != std::string::npos ||
                             shown.find(words.substr(1)) != std::string::npos;  // a table's flag byte
                EXPECT_TRUE(found) << image << ": \"" << words << "\" is not in Appendix A";
            }
        }
    }
    EXPECT_GE(messages, 30);  // the player's and the compiler's tables
}

// Every program of the package runs on an 8086: no message refuses a
// processor, and the manual says what runs where.
TEST(ManualAppendices, NoProgramRefusesAnOlderProcessor)
{
    std::vector<std::string> appendix = section_text("Appendix A: Errors and appropriate actions");
    ASSERT_FALSE(appendix.empty());
    for (const std::string& line : appendix) EXPECT_EQ(line.find("386"), std::string::npos) << line;
    for (const char* image : {"MACRO.COM", "COMPILER.COM"})
        EXPECT_EQ(file_bytes(dos_dir() + image).find("Needs a 386"), std::string::npos) << image;
    std::string introduction;
    for (const std::string& line : section_text("Introduction")) introduction += line + " ";
    EXPECT_NE(introduction.find("KEYQUILL.EXE, MACRO.COM and COMPILER.COM run on every processor from the 8086"),
              std::string::npos);
}

// The characters that count inside braces, as "Expression keys" lists them,
// are the ones the reader keeps in key-name mode: letters, digits and the list.
TEST(ManualText, ExpressionKeysListTheNameCharactersTheReaderKeeps)
{
    std::vector<std::string> text = section_text("Creating source files");
    std::string all;
    for (const std::string& line : text) all += line + " ";
    const std::string before = "letters, digits and the characters ", after = " count.";
    size_t start = all.find(before);
    ASSERT_NE(start, std::string::npos);
    start += before.size();
    size_t end = all.find(after, start);
    ASSERT_NE(end, std::string::npos);
    std::string listed;
    for (char c : all.substr(start, end - start))
        if (c != ' ') listed += c;
    for (int c = 0x21; c <= 0x7E; ++c) {
        if (c == '}' || std::isalnum(c)) continue;
        keyquill::compiler::Compilation compilation{};
        std::string source(1, char(c));
        static const std::string* feeding;
        feeding = &source;
        static size_t fed;
        fed = 0;
        keyquill::compiler::Seams seams{
            [](uint8_t* buffer, uint16_t count) -> uint16_t {
                uint16_t n = uint16_t(std::min<size_t>(count, feeding->size() - fed));
                std::memcpy(buffer, feeding->data() + fed, n);
                fed += n;
                return n;
            },
            nullptr, nullptr, nullptr};
        keyquill::compiler::start_compilation(compilation, seams);
        ASSERT_TRUE(keyquill::compiler::prime_reader(compilation));
        bool kept = keyquill::compiler::next_character(compilation, keyquill::compiler::ReadMode::key_name) ==
                    uint16_t(c);
        EXPECT_EQ(kept, listed.find(char(c)) != std::string::npos) << "the character " << char(c);
    }
}

// "What if an error occurs?" shows the run for a missing source file: the
// compiler prints exactly that, and no line count.
TEST(ManualText, AnErrorBeforeTheCompilePrintsNoLineCountAsShown)
{
    std::vector<std::string> text = section_text("Compiling source files");
    auto command = std::find(text.begin(), text.end(), "C>COMPILER NOFILE NOFILE");
    ASSERT_NE(command, text.end());
    ASSERT_EQ(*(command + 1), "(the compiler's banner)");
    std::string shown;
    for (auto line = command + 2; line != text.end() && line->find("try again.") == std::string::npos; ++line)
        shown += *line + "\n";
    shown += "   try again.\n";

    char folder[] = "/tmp/keyquill-manual-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    std::string program = dos_dir() + "../bin/keyquill-compiler";
    std::string run = std::string("cd ") + folder + " && " + program + " NOFILE NOFILE < /dev/null > out";
    EXPECT_EQ(WEXITSTATUS(std::system(run.c_str())), 1);
    std::string printed = file_bytes(std::string(folder) + "/out");
    std::system((std::string("rm -rf ") + folder).c_str());
    // After the banner's last empty lines, line by line without CR.
    printed = printed.substr(printed.find("Source file not found:"));
    std::string lines;
    for (char c : printed)
        if (c != '\r') lines += c;
    while (lines.size() > 1 && lines[lines.size() - 2] == '\n') lines.pop_back();
    EXPECT_EQ(lines, shown);
    EXPECT_EQ(lines.find("source line(s) read."), std::string::npos);
}

}  // namespace
