// The layout of KEYQUILL.EXE, read back from the bytes with a parser of its
// own: header fields, the relocated segment words and what they reach, the
// carried files at their places, the stack segment with the banner.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/banner.hpp"
#include "installer/exe_image.hpp"

namespace {

using installer::Bytes;
using installer::PackageInputs;

unsigned word(const Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// Stand-in files for the builder: recognisable bytes of the given size.
// They are never shipped; the built package is checked further below.
Bytes stand_in(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
    return b;
}

// An installer segment: entry offset word, an empty piece table, code.
Bytes stand_in_segment(size_t size, uint16_t entry)
{
    Bytes b = stand_in(size, 0x90);
    b[0] = uint8_t(entry);
    b[1] = uint8_t(entry >> 8);
    std::fill(b.begin() + 2, b.begin() + std::min<size_t>(size, 32), 0);
    return b;
}

PackageInputs stand_ins(size_t macro, size_t compiler, size_t manual, size_t printdoc, size_t segment,
                        uint16_t entry = 0x40)
{
    return PackageInputs{stand_in_segment(segment, entry), stand_in(macro, 1), stand_in(compiler, 2),
                         stand_in(manual, 3), stand_in(printdoc, 4)};
}

// What one write request of the installer reaches in the load image.
struct Reached {
    uint32_t at;      // linear offset in the load image
    unsigned length;
};

// Checks every field and every carried byte; returns where each of the
// five relocated pieces lies, in relocation order.
std::vector<Reached> check_exe(const Bytes& exe, const PackageInputs& in)
{
    std::vector<Reached> reached;
    EXPECT_GE(exe.size(), 512u);
    if (exe.size() < 512) return reached;
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    const unsigned header = word(exe, 8) * 16;
    EXPECT_EQ(header, 512u);
    EXPECT_EQ(word(exe, 2), exe.size() % 512);
    EXPECT_EQ(word(exe, 4), (exe.size() + 511) / 512);
    EXPECT_EQ(word(exe, 6), 5u);
    EXPECT_EQ(word(exe, 0x0A), 0u);
    EXPECT_EQ(word(exe, 0x0C), 0xFFFFu);
    EXPECT_EQ(word(exe, 0x0E), 0u);
    EXPECT_EQ(word(exe, 0x10), 0x15Au);
    EXPECT_EQ(word(exe, 0x18), 0x1Eu);
    EXPECT_EQ(word(exe, 0x1A), 0u);
    for (size_t i = 0x1E + 5 * 4; i < 512; ++i) EXPECT_EQ(exe[i], 0) << "header byte " << i;
    uint16_t sum = 0;
    for (size_t i = 0; i < exe.size(); i += 2)
        sum = uint16_t(sum + exe[i] + (i + 1 < exe.size() ? exe[i + 1] << 8 : 0));
    EXPECT_EQ(sum, 0xFFFF) << "checksum";

    const Bytes image(exe.begin() + header, exe.end());
    // The stack segment: CR LF LF, the banner, 1Ah, zeros up to 160h.
    const std::string banner(installer::banner);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 3), "\r\n\n");
    EXPECT_EQ(std::string(image.begin() + 3, image.begin() + 3 + banner.size()), banner);
    EXPECT_EQ(image.at(3 + banner.size()), 0x1A);
    for (size_t i = 4 + banner.size(); i < 0x160; ++i) EXPECT_EQ(image[i], 0) << "stack byte " << i;

    // Entry: the installer segment, 16-byte aligned after COMPILER.COM.
    const uint32_t seg_at = word(exe, 0x16) * 16;
    EXPECT_EQ(word(exe, 0x14), word(in.segment, 0));
    EXPECT_EQ(seg_at % 16, 0u);
    const uint32_t code_from = seg_at + 32;  // past the entry word and the piece table
    EXPECT_TRUE(std::equal(in.segment.begin() + 32, in.segment.end(), image.begin() + code_from));

    for (unsigned i = 0; i < 5; ++i) {
        const unsigned off = word(exe, 0x1E + 4 * i), seg = word(exe, 0x1E + 4 * i + 2);
        const uint32_t at = seg * 16 + off;  // the relocated word, in the installer segment
        EXPECT_EQ(seg * 16, seg_at) << "relocation " << i;
        const unsigned piece_segment = word(image, at), piece_offset = word(image, at - 2);
        reached.push_back({piece_segment * 16 + piece_offset, word(image, at + 2)});
    }
    if (reached.size() != 5) return reached;

    const Bytes manual_first(in.manual.begin(), in.manual.begin() + std::min<size_t>(reached[2].length, in.manual.size()));
    const Bytes manual_second(in.manual.begin() + manual_first.size(), in.manual.end());
    const Bytes* expected[] = {&in.macro, &in.compiler, &manual_first, &manual_second, &in.printdoc};
    const char* names[] = {"MACRO.COM", "COMPILER.COM", "manual, first piece", "manual, second piece",
                           "PRINTDOC.BAT"};
    std::vector<bool> used(image.size(), false);
    std::fill(used.begin(), used.begin() + 0x160, true);
    std::fill(used.begin() + seg_at, used.begin() + seg_at + in.segment.size(), true);
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(reached[i].length, expected[i]->size());
        EXPECT_LE(reached[i].at + expected[i]->size(), image.size());
        if (reached[i].at + expected[i]->size() > image.size()) continue;
        EXPECT_TRUE(std::equal(expected[i]->begin(), expected[i]->end(), image.begin() + reached[i].at));
        std::fill(used.begin() + reached[i].at, used.begin() + reached[i].at + expected[i]->size(), true);
    }
    // Each .COM at 100h of its own segment, the 256 bytes before it zero.
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const uint32_t at = reached[i].at;
        EXPECT_EQ(word(image, word(exe, 0x1E + 4 * i) + word(exe, 0x1E + 4 * i + 2) * 16 - 2), 0x100u);
        EXPECT_EQ((at - 0x100) % 16, 0u);
        EXPECT_TRUE(std::all_of(image.begin() + at - 0x100, image.begin() + at, [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(reached[4].at, 0x160u) << "PRINTDOC.BAT right after the stack segment";
    EXPECT_LT(reached[4].at + in.printdoc.size(), reached[0].at - 0xFF) << "before MACRO.COM's segment";
    EXPECT_LT(reached[0].at + in.macro.size(), reached[1].at - 0xFF) << "MACRO.COM before COMPILER.COM's";
    EXPECT_LE(reached[1].at + in.compiler.size(), seg_at);
    EXPECT_EQ(seg_at, (reached[1].at + in.compiler.size() + 15) / 16 * 16);
    EXPECT_EQ(reached[2].at, (seg_at + in.segment.size() + 15) / 16 * 16) << "manual after the segment";
    EXPECT_EQ(reached[2].length, std::min<size_t>(in.manual.size(), 65535));
    EXPECT_EQ(reached[3].at, reached[2].at + reached[2].length);
    EXPECT_LE(reached[3].at % 16 + reached[3].length, 0x10000u) << "second piece within its segment";
    EXPECT_EQ(image.size(), reached[2].at + in.manual.size()) << "the manual ends the image";
    for (size_t i = 0; i < image.size(); ++i)
        if (!used[i] && image[i] != 0) {
            ADD_FAILURE() << "filler byte at " << i << " is not zero";
            break;
        }
    return reached;
}

TEST(InstallerExeImage, OriginalSizesGiveTheOriginalLayout)
{
    const PackageInputs in = stand_ins(2225, 7073, 68304, 176, 1584, 0x56B);
    std::string error;
    const Bytes exe = installer::build_exe(in, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(exe.size(), 512u + 80256u);
    EXPECT_EQ(word(exe, 2), 384u);
    EXPECT_EQ(word(exe, 4), 158u);
    EXPECT_EQ(word(exe, 0x16), 0x288u);
    EXPECT_EQ(word(exe, 0x14), 0x56Bu);
    const auto r = check_exe(exe, in);
    ASSERT_EQ(r.size(), 5u);
    // MACRO.COM and COMPILER.COM as DOS would load them: 100h into their segment.
    EXPECT_EQ(r[0].at, 0x310u);
    EXPECT_EQ(r[1].at, 0xCD0u);
    EXPECT_EQ(r[2].at, 0x2EB0u);
    EXPECT_EQ(r[3].at, 0x12EAFu);
    EXPECT_EQ(r[4].at, 0x160u);
}

// Sizes that move every boundary: odd lengths, a manual that fits one
// request (its second piece then empty at its end), exactly one request,
// one byte more, and the largest the second request can carry from offset
// 15 of its segment without wrapping (65,535 + 65,521).
struct SizeRow {
    size_t macro, compiler, manual, printdoc, segment;
};

TEST(InstallerExeImage, LayoutFollowsTheSizesOfTheFiles)
{
    const SizeRow rows[] = {
        {2225, 7073, 68304, 176, 1584}, {1, 1, 0, 0, 65},          {2001, 6999, 1000, 177, 1601},
        {4095, 4097, 65535, 15, 1999},   {3000, 7000, 65536, 16, 1700}, {2222, 7777, 131056, 333, 1585},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "sizes " << row.macro << " " << row.compiler << " " << row.manual
                                        << " " << row.printdoc << " " << row.segment);
        const PackageInputs in = stand_ins(row.macro, row.compiler, row.manual, row.printdoc, row.segment);
        std::string error;
        const Bytes exe = installer::build_exe(in, error);
        ASSERT_EQ(error, "");
        const auto r = check_exe(exe, in);
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[3].length, row.manual > 65535 ? row.manual - 65535 : 0);
    }
}

TEST(InstallerExeImage, RefusesWhatTheInstallerCouldNotWrite)
{
    struct Row {
        const char* what;
        PackageInputs in;
    };
    const Row rows[] = {
        {"manual beyond two requests", stand_ins(10, 10, 131071, 10, 100)},
        {"manual's second piece wrapping its segment", stand_ins(10, 10, 131057, 10, 100)},
        {"PRINTDOC.BAT beyond one request", stand_ins(10, 10, 10, 65536, 100)},
        {"empty MACRO.COM", stand_ins(0, 10, 10, 10, 100)},
        {".COM beyond its segment", stand_ins(10, 0xFF01, 10, 10, 100)},
        {"segment without its table", stand_ins(10, 10, 10, 10, 20, 2)},
        {"entry inside the table", stand_ins(10, 10, 10, 10, 100, 8)},
        {"entry past the segment", stand_ins(10, 10, 10, 10, 100, 100)},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_TRUE(installer::build_exe(row.in, error).empty()) << row.what;
        EXPECT_NE(error, "") << row.what;
    }
}

// The package this build made, from the files this build made.
Bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(InstallerExeImage, BuiltPackageCarriesThisBuildsFiles)
{
    const std::filesystem::path dos = KEYQUILL_INSTALLER_DOS_DIR;
    ASSERT_TRUE(std::filesystem::exists(dos / "KEYQUILL.EXE")) << "KEYQUILL.EXE was not built";
    const PackageInputs in{read_file(dos / "KEYQUILL.SEG"), read_file(dos / "MACRO.COM"),
                           read_file(dos / "COMPILER.COM"), read_file(dos / "KEYQUILL.DOC"),
                           read_file(KEYQUILL_INSTALLER_PRINTDOC)};
    const Bytes exe = read_file(dos / "KEYQUILL.EXE");
    const auto r = check_exe(exe, in);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(in.printdoc.size(), 176u);
    if (in.manual.size() > 65535) {
        EXPECT_EQ(r[3].at, r[2].at + 65535);
    }
}

}  // namespace
