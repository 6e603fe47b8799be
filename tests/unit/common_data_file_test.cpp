// The data file invariants: sound files pass, each broken one is named.
#include <gtest/gtest.h>
#include <vector>
#include "common/data_file_check.hpp"

namespace {

namespace df = keyquill::data_file;

// A row holds a whole data file and the three results the check must give. The file runs as one
// option byte, two bytes for the toggle key (FF FF when there is none), then for a macro its
// two-byte key, two bytes per keystroke and 00 00 as the end.
struct FileCase {
    // Becomes part of the test's name, so it must be unique in the table and use letters, digits
    // and underscores alone.
    const char* name;
    std::vector<uint8_t> bytes;
    df::Fault fault;
    // Where the fault lies, from the file's start: in macro_key_twice the head takes bytes 0 to 2
    // and the first macro 3 to 8, so the repeated key is at 9. Sound files and size or options
    // faults give 0.
    uint32_t offset;
    // Macros completed before the check stopped: macro_key_twice gives 1, since only its second
    // macro is at fault.
    uint16_t macros;
};

class DataFileCheck : public testing::TestWithParam<FileCase> {};

TEST_P(DataFileCheck, Row)
{
    const FileCase& row = GetParam();
    df::Check check = df::check_data_file(row.bytes.data(), row.bytes.size());
    EXPECT_EQ(check.fault, row.fault) << df::fault_name(check.fault);
    EXPECT_EQ(check.offset, row.offset);
    EXPECT_EQ(check.macro_count, row.macros);
}

// The same kind of code is named by its place: a directive as the toggle key is Fault::toggle, but
// as a macro key or inside a body it is Fault::directive_code.
INSTANTIATE_TEST_SUITE_P(Rows, DataFileCheck, testing::Values(
    FileCase{"smallest", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}, df::Fault::none, 0, 1},
    FileCase{"toggle_and_break_off", {0x01, 0x00, 0x71, 0x01, 0x1E, 0x64, 0x20, 0x69, 0x17, 0x72, 0x13,
                                      0x0D, 0x1C, 0x00, 0x00}, df::Fault::none, 0, 1},
    FileCase{"keystrokes_may_be_macro_and_toggle_keys",
             {0x00, 0x00, 0x44, 0x00, 0x3B, 0x00, 0x3B, 0x00, 0x44, 0x00, 0x00,
              0x00, 0x3C, 0x00, 0x3B, 0x00, 0x00}, df::Fault::none, 0, 2},
    FileCase{"three_bytes", {0x00, 0xFF, 0xFF}, df::Fault::size, 0, 0},
    FileCase{"even_size", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00, 0x00}, df::Fault::size, 0, 0},
    FileCase{"stay_resident_bit", {0x02, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}, df::Fault::options, 0, 0},
    FileCase{"toggle_not_definable", {0x00, 0x7F, 0x00, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}, df::Fault::toggle, 1, 0},
    FileCase{"toggle_directive", {0x00, 0x00, 0xFD, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}, df::Fault::toggle, 1, 0},
    FileCase{"macro_key_not_definable", {0x00, 0xFF, 0xFF, 0x31, 0x02, 0x61, 0x1E, 0x00, 0x00}, df::Fault::macro_key, 3, 0},
    FileCase{"macro_key_is_toggle", {0x00, 0x00, 0x3B, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00},
             df::Fault::duplicate_macro_key, 3, 0},
    FileCase{"macro_key_twice", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00,
                                 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}, df::Fault::duplicate_macro_key, 9, 1},
    FileCase{"empty_macro", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x00, 0x00, 0x00, 0x3C, 0x61, 0x1E, 0x00, 0x00},
             df::Fault::empty_macro, 5, 0},
    FileCase{"no_terminator", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x62, 0x30}, df::Fault::unterminated_macro, 9, 0},
    FileCase{"directive_code_in_a_macro", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x00, 0xFF, 0x00, 0x00},
             df::Fault::directive_code, 5, 0},
    FileCase{"directive_code_as_macro_key", {0x00, 0xFF, 0xFF, 0x00, 0xF9, 0x61, 0x1E, 0x00, 0x00},
             df::Fault::directive_code, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileCheck, SizeLimits)
{
    // One macro whose keystrokes fill the file to a given odd size.
    auto file = [](size_t size) {
        // The size must be odd: 5 bytes here, pairs up to size - 2, then 2 zero bytes. Asked for
        // 10, it would give 11.
        std::vector<uint8_t> b = {0x00, 0xFF, 0xFF, 0x00, 0x3B};
        while (b.size() < size - 2) b.push_back(0x61), b.push_back(0x1E);
        b.push_back(0), b.push_back(0);
        return b;
    };
    std::vector<uint8_t> largest = file(df::largest_size);
    ASSERT_EQ(largest.size(), 65533u);
    EXPECT_EQ(df::check_data_file(largest.data(), largest.size()).fault, df::Fault::none);
    // Odd as well, so the length alone brings the fault, not an even size.
    std::vector<uint8_t> beyond = file(65535);
    EXPECT_EQ(df::check_data_file(beyond.data(), beyond.size()).fault, df::Fault::size);
    // The key's 2 bytes, 65526 for the keystrokes and 2 for the terminator make 65530; the head
    // adds 3.
    EXPECT_EQ(df::declaration_size(32763) + df::head_size, 65533u);
}

TEST(DataFileCheck, Stamp)
{
    // A stamp is a pair of words and both must agree; the next two calls change one word at a
    // time.
    EXPECT_EQ(df::check_stamp(0x6000, 0x5A21, 0x6000, 0x5A21), df::Fault::none);
    EXPECT_EQ(df::check_stamp(0x6000, 0x5A21, 0x6001, 0x5A21), df::Fault::stamp);
    EXPECT_EQ(df::check_stamp(0x6000, 0x5A21, 0x6000, 0x0000), df::Fault::stamp);
}

}  // namespace
