// The manual formatter's own rules: the message appendix is generated from
// the programs' tables or not at all, the player's messages come from the
// list its table is made from, and pagination keeps titles and short
// paragraphs whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "payload/formatter/manual_appendices.hpp"
#include "payload/formatter/manual_layout.hpp"
#include "payload/formatter/manual_markup.hpp"
#include "payload/formatter/manual_program_messages.hpp"
#include "player/model/messages.hpp"

namespace keyquill::manual {
namespace {

ProgramMessage message(std::vector<std::string> lines)
{
    return ProgramMessage{lines, lines};
}

Explanations explained(std::initializer_list<const char*> messages)
{
    Explanations explanations;
    for (const char* m : messages) explanations[m] = Explanation{"cause", "remedy", false};
    return explanations;
}

// The first display line of each entry, under the group title it follows.
std::vector<std::string> listing(const std::vector<Block>& blocks)
{
    std::vector<std::string> out;
    for (const Block& block : blocks) {
        if (block.kind == BlockKind::subsection) out.push_back("# " + block.text);
        if (block.kind == BlockKind::verbatim) out.push_back(block.lines.front());
    }
    return out;
}

TEST(ManualMessages, SharedWordsAreListedOnceInTheFirstGroup)
{
    std::vector<ProgramMessage> compiler = {message({"Path not found:"}), message({"Zeta error."}),
                                            message({"Alpha error."})};
    std::vector<ProgramMessage> player = {message({"Player only."}), message({"Path not found:"})};
    Explanations explanations =
        explained({"Path not found:", "Zeta error.", "Alpha error.", "Player only."});
    std::vector<std::string> expected = {
        "# Errors common to BOTH MACRO.COM and COMPILER.COM", "Path not found:",
        "# Errors common ONLY to MACRO.COM", "Player only.",
        "# Errors common ONLY to COMPILER.COM", "Alpha error.", "Zeta error."};
    EXPECT_EQ(listing(message_blocks(compiler, player, explanations)), expected);
    for (const auto& [text, explanation] : explanations) EXPECT_TRUE(explanation.used) << text;
}

TEST(ManualMessages, AMessageWithoutCauseAndRemedyStopsTheBuild)
{
    Explanations explanations = explained({"Known."});
    try {
        message_blocks({message({"Known."}), message({"New message."})}, {}, explanations);
        FAIL() << "a message without explanation was listed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("New message."), std::string::npos) << e.what();
    }
}

TEST(ManualMessages, AnExplanationOfNoMessageStopsTheBuild)
{
    Generators generators{{"messages", [](Explanations& explanations) {
                               return message_blocks({message({"Kept."})}, {}, explanations);
                           }}};
    MarkupReader reader(generators);
    reader.read(".title T\n.running R\n.section S\n"
                ".explain Kept.\nc\n.remedy\nr\n.end\n"
                ".explain Gone.\nc\n.remedy\nr\n.end\n.generate messages\n",
                "test");
    EXPECT_THROW(reader.finish(), MarkupError);
}

// Each compiler report as the manual shows it; "Compile cancelled." stands on
// the line of a message whose text ends without a line break.
TEST(ManualCompilerMessages, ShownAsTheCompilerPrintsThem)
{
    struct Row {
        const char* first;
        std::vector<std::string> display;
    };
    const Row rows[] = {
        {"Disk is full.", {"Disk is full. Compile cancelled."}},
        {"Error writing data file.", {"Error writing data file.", "Compile cancelled."}},
        {"Source file not found:", {"Source file not found:", "\"FILENAME.EXT\"", "Compile cancelled."}},
        {"Data file now too big.", {"Data file now too big.", "This occurred on line: n", "Compile cancelled."}},
        {"Macro Redefinition:", {"Macro Redefinition:", "{macro key}", "This occurred on line: n"}},
    };
    std::vector<ProgramMessage> messages = compiler_messages();
    for (const Row& row : rows) {
        auto found = std::find_if(messages.begin(), messages.end(),
                                  [&](const ProgramMessage& m) { return m.lines.front() == row.first; });
        ASSERT_NE(found, messages.end()) << row.first;
        EXPECT_EQ(found->display, row.display) << row.first;
    }
}

// The player's messages as the list gives them, in number order: the lines
// of a text with two, no empty line from a text that opens with a line end,
// and the file name shown after exactly the messages that name one.
TEST(ManualPlayerMessages, ReadInNumberOrderWithTheirLines)
{
    std::vector<ProgramMessage> messages = player_messages();
    ASSERT_EQ(messages.size(), 13u);
    ASSERT_EQ(messages.size(), size_t(message::count));
    EXPECT_EQ(messages[message::bad_parameters].lines, std::vector<std::string>{"Bad parameters."});
    EXPECT_EQ(messages[message::too_many_files].lines,
              (std::vector<std::string>{"Too many files opened under DOS.", "Error occurred attempting to open:"}));
    EXPECT_EQ(messages[message::internal_error].lines,
              (std::vector<std::string>{"Internal program error.", "Contact programmer."}));
    // The messages that name a file show it; the others do not.
    for (uint8_t n : {message::access_denied, message::file_not_found, message::path_not_found,
                      message::too_many_files})
        EXPECT_EQ(messages[n].display.back(), "\"FILENAME.EXT\"") << int(n);
    for (uint8_t n : {message::data_file_invalid, message::data_file_too_big, message::bad_parameters,
                      message::disk_error, message::invalid_dos_version, message::memory_error,
                      message::internal_error, message::insufficient_memory, message::already_installed})
        EXPECT_EQ(messages[n].display, messages[n].lines) << int(n);
}

// The text rows (6 to 62, or 10 to 62 on a section's first page) of page n.
std::vector<std::string> page_rows(const Manual& manual, int page)
{
    size_t first = size_t(title_page_blank_lines + 5 + (page - 1) * page_length);
    return std::vector<std::string>(manual.lines.begin() + long(first) + 5,
                                    manual.lines.begin() + long(first) + 62);
}

Document one_section(int filler_lines, std::vector<Block> after)
{
    Document document;
    document.title = "Title";
    document.running_notice = "Notice";
    Section section{"Only", {}};
    Block filler = make_block(BlockKind::verbatim);
    for (int n = 0; n < filler_lines; ++n) filler.lines.push_back("filler " + std::to_string(n));
    section.blocks.push_back(filler);
    for (Block& block : after) section.blocks.push_back(block);
    document.sections.push_back(section);
    return document;
}

Block paragraph_of(int words)
{
    Block paragraph = make_block(BlockKind::paragraph);
    for (int n = 0; n < words; ++n) paragraph.text += "word ";
    return paragraph;
}

TEST(ManualLayout, AShortParagraphIsNotSplitAcrossPages)
{
    // 50 filler rows and a gap leave 2 rows on the page: a 3-line paragraph
    // (12 words a line) would leave one line alone, so it moves whole.
    Manual manual = lay_out(one_section(50, {paragraph_of(36)}));
    ASSERT_EQ(manual.pages, 3);
    std::vector<std::string> next = page_rows(manual, 3);
    EXPECT_EQ(next[0].substr(0, 9), "\t    word") << next[0];
    EXPECT_EQ(next[2].substr(0, 6), "\t word");
    EXPECT_EQ(next[3], "");
}

TEST(ManualLayout, ASubsectionTitleGoesWithItsText)
{
    Block title = make_block(BlockKind::subsection);
    title.text = "Heading";
    title.keep_with_next = true;
    Manual manual = lay_out(one_section(48, {title, paragraph_of(60)}));
    ASSERT_EQ(manual.pages, 3);
    std::vector<std::string> next = page_rows(manual, 3);
    EXPECT_EQ(next[0], "\t Heading");
    EXPECT_EQ(next[1], "\t -------");
    for (const std::string& row : page_rows(manual, 2)) EXPECT_NE(row, "\t Heading");
}

TEST(ManualLayout, ALineTooWideStopsTheBuild)
{
    Block wide = make_block(BlockKind::verbatim);
    wide.lines = {std::string(63, 'x')};  // the verbatim margin is column 13
    EXPECT_THROW(lay_out(one_section(1, {wide})), std::runtime_error);
}

}  // namespace
}  // namespace keyquill::manual
