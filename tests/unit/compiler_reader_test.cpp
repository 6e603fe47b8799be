// The source reader: block reads, the two modes, dropped bytes, TABs, lines.
#include <gtest/gtest.h>
#include "compiler_test_io.hpp"

namespace {

using namespace compiler_test;

// Everything the reader delivers up to the end-of-file mark (at most `limit` calls).
std::string drain(Source& run, ReadMode mode, size_t limit = 100000)
{
    std::string out;
    // Priming reads the first block and has to come before the first next_character().
    EXPECT_TRUE(prime_reader(*run.c));
    // The limit ends the loop if a broken reader never gives the end-of-file mark; the test then
    // fails on the text rather than hanging.
    while (limit--) {
        uint16_t ch = next_character(*run.c, mode);
        EXPECT_NE(ch, read_failed);
        if (ch == end_of_file_mark || ch == read_failed) break;
        out.push_back(char(ch));
    }
    return out;
}

// Holds lower-case letters alone, which text mode delivers unchanged and which count no lines, so
// what is drained can be compared with the source directly.
std::string printable(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(char('a' + i % 26));
    return s;
}

// The values show how many bytes each read brings; the test compares the number of reads. An extra
// read of 0 closes each row, since a short block is not taken for the end: 257 bytes need 256, 1
// and 0.
struct BlockCase {
    size_t size;
    std::vector<uint16_t> reads;  // every read asks for 256
};

class ReaderBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(ReaderBlocks, DeliversEveryCharacterAndReadsOncePerBlock)
{
    const BlockCase& row = GetParam();
    Source run(printable(row.size));
    EXPECT_EQ(drain(run, ReadMode::text), run.io.source);
    EXPECT_EQ(run.io.read_sizes.size(), row.reads.size());
    for (uint16_t asked : run.io.read_sizes) EXPECT_EQ(asked, 256);
    // The end-of-file mark repeats without another read.
    EXPECT_EQ(next_character(*run.c, ReadMode::text), end_of_file_mark);
    EXPECT_EQ(next_character(*run.c, ReadMode::key_name), end_of_file_mark);
    EXPECT_EQ(run.io.read_sizes.size(), row.reads.size());
    EXPECT_EQ(run.c->reader.line, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReaderBlocks,
    testing::Values(BlockCase{0, {0}}, BlockCase{1, {1, 0}}, BlockCase{255, {255, 0}},
                    BlockCase{256, {256, 0}}, BlockCase{257, {256, 1, 0}},
                    BlockCase{512, {256, 256, 0}}, BlockCase{700, {256, 256, 188, 0}}),
    [](const auto& info) { return "bytes_" + std::to_string(info.param.size); });

TEST(Reader, ReadsTheNextBlockWhenTheLastCharacterIsTakenNotLater)
{
    Source run(printable(256) + "z");
    ASSERT_TRUE(prime_reader(*run.c));
    // Takes 255 of the first block's 256 characters, so one is left and no second read is due yet.
    for (int i = 0; i < 255; ++i) next_character(*run.c, ReadMode::text);
    EXPECT_EQ(run.io.read_sizes.size(), 1u);
    next_character(*run.c, ReadMode::text);  // the block's last character
    EXPECT_EQ(run.io.read_sizes.size(), 2u);
    EXPECT_EQ(next_character(*run.c, ReadMode::text), 'z');
    EXPECT_EQ(run.io.read_sizes.size(), 3u);  // z was the last of its short block
    EXPECT_EQ(next_character(*run.c, ReadMode::text), end_of_file_mark);
}

TEST(Reader, ShortBlockLiesAtTheBufferEnd)
{
    Source run("abc");
    ASSERT_TRUE(prime_reader(*run.c));
    // A short block is placed against the end of the 256-byte buffer, 256 - 3 = 253, so its last
    // character lies where a full block's does.
    EXPECT_EQ(run.c->reader.position, 253);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(run.c->reader.buffer) + 253, 3), "abc");
}

TEST(Reader, TabGivesEightBlanksInTextModeAlsoAsTheBlocksLastByte)
{
    // Position 255 makes the TAB the last byte of the first block, where the next read and the
    // eight blanks meet; 256 makes it the first byte of the second. The blanks are eight whatever
    // the column.
    for (size_t at : {0u, 100u, 255u, 256u}) {
        std::string source = printable(at) + "\t" + "xy";
        Source run(source);
        EXPECT_EQ(drain(run, ReadMode::text), printable(at) + std::string(8, ' ') + "xy")
            << "TAB at " << at;
        // The blank counter must be back at its full width after a TAB, or the next TAB would come
        // out short.
        EXPECT_EQ(run.c->reader.tab_count, tab_width);
    }
}

TEST(Reader, TabVanishesWholeInKeyNameMode)
{
    Source run("A\t\tB");
    EXPECT_EQ(drain(run, ReadMode::key_name), "AB");
}

TEST(Reader, ModeChangeInsideATabTakesTheRemainingBlanksInTheNewMode)
{
    Source run("\tZ");
    ASSERT_TRUE(prime_reader(*run.c));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(next_character(*run.c, ReadMode::text), ' ');
    // Five of the eight blanks are still due. The mode counts per call, so this one call drops all
    // five and goes on to Z.
    EXPECT_EQ(next_character(*run.c, ReadMode::key_name), 'Z');
    EXPECT_EQ(next_character(*run.c, ReadMode::text), end_of_file_mark);
}

struct LineCase {
    const char* name;
    std::string source;
    ReadMode mode;
    uint16_t line;
};

class ReaderLines : public testing::TestWithParam<LineCase> {};

// The count starts at 1 and each line feed adds one, whether the mode delivers or drops the
// characters around it.
TEST_P(ReaderLines, CountsLineFeedsInEitherMode)
{
    Source run(GetParam().source);
    drain(run, GetParam().mode);
    EXPECT_EQ(run.c->reader.line, GetParam().line);
}

// In the last row one line feed is the final byte of the first block and the next one opens the
// second; 2 + 300 line feeds from 1 give 303.
INSTANTIATE_TEST_SUITE_P(Lines, ReaderLines, testing::Values(
    LineCase{"crlf_text", "a\r\nb\r\nc", ReadMode::text, 3},
    LineCase{"lf_text", "a\nb\nc\n", ReadMode::text, 4},
    LineCase{"cr_alone_not_counted", "a\rb\rc", ReadMode::text, 1},
    LineCase{"crlf_key_name", "skip\r\nthis\r\n", ReadMode::key_name, 3},
    LineCase{"lf_key_name", "\n\n\n\n\n", ReadMode::key_name, 6},
    LineCase{"lf_across_blocks", std::string(255, 'x') + "\n\n" + std::string(300, '\n'),
             ReadMode::key_name, 303}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, LineCounterWrapsAt65535)
{
    Source run("\n\n");
    // The counter has 16 bits and no stop at the top: the first line feed takes it from 65535 to
    // 0, the second to 1.
    run.c->reader.line = 65535;
    drain(run, ReadMode::text);
    EXPECT_EQ(run.c->reader.line, 1);
}

// Every byte value, the way each mode delivers it (0 = dropped).
int expected_text(int b)
{
    // Must come before the range test below, which would count the TAB, 09h, as dropped.
    if (b == 0x09) return ' ';
    if (b < 0x1C || b == 0x7F || b == 0xFF) return 0;
    return b;
}

int expected_key_name(int b)
{
    // The ranges take in "*" to "9", "A" to "]" and the single characters "=", "{" and "}". Blank
    // and underscore fall outside them, which is what lets names be spelled with either.
    if ((b >= 0x2A && b <= 0x39) || b == 0x3D || (b >= 0x41 && b <= 0x5D) || b == 0x7B ||
        b == 0x7D)
        return b;
    if (b >= 0x61 && b <= 0x7A) return b - 0x20;
    return 0;
}

TEST(Reader, EveryByteValueInBothModes)
{
    for (int b = 0; b < 256; ++b) {
        for (ReadMode mode : {ReadMode::text, ReadMode::key_name}) {
            // The "|" behind the byte shows in text mode that a dropped byte does not take its
            // neighbour along or end the text.
            Source run(std::string(1, char(b)) + "|");
            int want = mode == ReadMode::text ? expected_text(b) : expected_key_name(b);
            std::string expect;
            if (want) expect.append(b == 0x09 ? 8 : 1, char(want));
            if (mode == ReadMode::text) expect += "|";  // 7Ch itself is not a name character
            EXPECT_EQ(drain(run, mode), expect)
                << "byte " << b << (mode == ReadMode::text ? " text" : " key name");
        }
    }
}

TEST(Reader, DroppedBytesNeverDeliveredAndCtrlZIsNoEnd)
{
    // The literals are split because a hex escape would swallow a following a to f as another
    // digit, and the zero byte is added as a character because a literal would end there.
    Source run(std::string("a\xFF" "b\x7F" "c") + '\0' + "d\x1B" "e\x1A" "after Ctrl-Z\x1C\x1F");
    EXPECT_EQ(drain(run, ReadMode::text), "abcde" "after Ctrl-Z\x1C\x1F");
}

TEST(Reader, KeyNameModeFoldsBlanksUnderscoresAndCase)
{
    Source run("{alt f10}{Ctrl_a}{c t r l\r\nz}");
    EXPECT_EQ(drain(run, ReadMode::key_name), "{ALTF10}{CTRLA}{CTRLZ}");
    EXPECT_EQ(run.c->reader.line, 2);
}

TEST(Reader, FailedFirstReadIsCountedNotReported)
{
    Source run("abc");
    run.io.fail_read = 0;
    // The failure is set and counted but not printed; printing is left to a separate report() by
    // the caller.
    EXPECT_FALSE(prime_reader(*run.c));
    EXPECT_EQ(run.c->diagnostics.error, error_reading_source);
    EXPECT_EQ(run.errors(), 1);
    EXPECT_EQ(run.io.console, "");
}

TEST(Reader, FailedLaterReadLosesTheDueCharacter)
{
    Source run(printable(300));
    // Read 1 is the second one, due when the 256th character is taken. That character is lost: the
    // caller gets read_failed in its place, after 255 good ones.
    run.io.fail_read = 1;
    ASSERT_TRUE(prime_reader(*run.c));
    for (int i = 0; i < 255; ++i) ASSERT_NE(next_character(*run.c, ReadMode::text), read_failed);
    EXPECT_EQ(next_character(*run.c, ReadMode::text), read_failed);
    EXPECT_EQ(run.c->diagnostics.error, error_reading_source);
    EXPECT_EQ(run.errors(), 1);
}

TEST(Reader, FailedReadAfterADroppedLastCharacterFailsToo)
{
    Source run(std::string(255, 'a') + "\n" + "b");
    run.io.fail_read = 1;
    ASSERT_TRUE(prime_reader(*run.c));
    for (int i = 0; i < 255; ++i) next_character(*run.c, ReadMode::text);
    EXPECT_EQ(next_character(*run.c, ReadMode::text), read_failed);
    // The line feed is the 256th byte. It was counted before the read behind it failed, so the
    // line is 2 although text mode would have dropped it.
    EXPECT_EQ(run.c->reader.line, 2);
}

}  // namespace

namespace {

// Comment mode is key-name mode with all but "{" dropped: the same braces,
// the same line count and the same reads, over every byte value, TABs and
// line feeds at block ends included.
TEST(Reader, CommentModeIsKeyNameModeKeepingOnlyBraces)
{
    std::string source;
    // As 7 is odd, b * 7 runs through all 256 values once per round, so each round brings one "{"
    // and one line feed.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) source += char((b * 7 + round) & 0xFF);
    source += std::string(250, '-') + "\t\n\t{\n{" + std::string(300, '\t');
    // One Source at a time: each binds the seams to its own files.
    std::string braces;
    uint16_t line;
    std::vector<uint16_t> reads;
    {
        Source by_name(source);
        for (char ch : drain(by_name, ReadMode::key_name))
            if (ch == '{') braces += ch;
        line = by_name.c->reader.line;
        reads = by_name.io.read_sizes;
    }
    Source by_comment(source);
    EXPECT_EQ(drain(by_comment, ReadMode::comment), braces);
    EXPECT_EQ(by_comment.c->reader.line, line);
    EXPECT_EQ(by_comment.io.read_sizes, reads);
    EXPECT_EQ(braces, "{{{{{");
    EXPECT_EQ(line, 6);
}

}  // namespace
