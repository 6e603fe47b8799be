// What KEYQUILL.EXE prints and leaves on A:, for the installer's machine
// tests: its texts, the four files with their fixed stamps, and a reader of
// the host-made floppy image.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "machine.hpp"

namespace installer_expect {

using machine::File;

// A build that made no package fails every installer test at once.
#define REQUIRE_PACKAGE() \
    ASSERT_TRUE(std::filesystem::exists(std::string(KEYQUILL_DOS_DIR) + "/KEYQUILL.EXE")) << "KEYQUILL.EXE was not built"

// Console output is compared for exact equality, so the line ends count: a blank line here is CR
// LF followed by a lone LF, and turning that into two CR LF pairs would fail the tests.
inline const std::string banner =
    "Keyquill; Version 1.00\r\nSystem File Installator\r\nWritten by the Keyquill authors\r\n\n"
    "Freeware: copy it and share it freely.\r\nRead KEYQUILL.DOC for the full terms.\r\n\n";
inline const std::string wrong_version =
    "Wrong DOS Version.  Keyquill will\r\nonly operate on DOS Version 2.00 or\r\nhigher. ";
inline const std::string first_prompt =
    "This program creates the system files\r\nfor \"Keyquill; Version 1.00.\"\r\n\n"
    "Please take a blank, formatted\r\ndiskette and label it:\r\n    \"Keyquill; Version 1.00\r\n"
    "     MASTER copy\r\n     Freeware, share it freely\r\n     Keep it write-protected\"\r\n\n"
    "Press ENTER to continue . . .";
inline const std::string second_prompt =
    "\r\n\nThe system files created* are:\r\n   MACRO.COM\r\n   COMPILER.COM\r\n   KEYQUILL.DOC\r\n"
    "   PRINTDOC.BAT\r\n\n* If any of the above files already\r\nexist, they will be overwritten.\r\n\n"
    "Now, place the labeled diskette in\r\nDrive A:. Press Ctrl-C to exit to DOS,\r\n"
    "or press ENTER to begin creating system\r\nfiles . . .";
// The prompts end without a line end, so the text that follows a prompt has to bring its own.
inline const std::string progress = "\r\n\nCreating system files...please wait.\r\n";
inline const std::string finished =
    "\r\nFinished creating files. Please keep\r\nthis program file for uploading to BBSs.\r\n";
inline const std::string disk_full =
    "\r\nDiskette is full. Re-run this program\r\nwith a diskette with about 84,992 or\r\n"
    "more bytes free.\r\n\n";
inline const std::string too_many_files =
    "\r\nToo many files opened under DOS.\r\nIncrease \"FILES=\" option in CONFIG.SYS.\r\n\n";
inline const std::string disk_error = "\r\nError accessing diskette.\r\n";
inline const std::string cancelled = "Installation cancelled.\r\n\n";
inline std::string access_denied(const std::string& name)
{
    return "\r\nAccess denied to create/write to:\r\n\"" + name + "\"\r\n";
}

inline std::string success_console() { return banner + first_prompt + second_prompt + progress + finished; }
inline std::string failure_console(const std::string& text)
{
    // The failure text takes the place of the finished text, with the cancel line straight after
    // it. Progress is expected even when the first create fails, because it is printed before any
    // file is made.
    return banner + first_prompt + second_prompt + progress + text + cancelled;
}

inline File file(std::string path, std::string data, uint16_t time, uint16_t date)
{
    // Attributes start at 0; a caller that wants a read-only file sets them afterwards. Time and
    // date are the packed DOS words, kept as they are.
    return File{std::move(path), std::vector<uint8_t>(data.begin(), data.end()), 0, time, date};
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error here, so it shows up later
    // as a size mismatch.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The four files in writing order, with this build's bytes and the fixed stamps.
inline std::vector<File> carried()
{
    const std::string dos = KEYQUILL_DOS_DIR;
    // The order is relied on: the failure tests index this list by position and take the entries
    // before the failing one as the files already complete. PRINTDOC.BAT comes from the source
    // tree, the other three from the build folder.
    return {
        File{"A:\\MACRO.COM", read_bytes(dos + "/MACRO.COM"), 0, 0x7D01, 0x0EF5},
        File{"A:\\COMPILER.COM", read_bytes(dos + "/COMPILER.COM"), 0, 0xB8F5, 0x0EF2},
        File{"A:\\KEYQUILL.DOC", read_bytes(dos + "/KEYQUILL.DOC"), 0, 0x9225, 0x0EF2},
        File{"A:\\PRINTDOC.BAT", read_bytes(std::string(KEYQUILL_SOURCE_DIR) + "/payload/PRINTDOC.BAT"), 0,
             0xBC8A, 0x0EF1},
    };
}

inline std::vector<File> sorted(std::vector<File> files)
{
    // Works on its own copy, so the caller's list keeps its writing order. Paths compare by
    // character code, which puts COMPILER.COM first and PRINTDOC.BAT last.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

// After a successful run, sorted by path as the machine reports files.
inline std::vector<File> installed() { return sorted(carried()); }

inline std::vector<File> drive_files(const machine::Outcome& o, char drive)
{
    std::vector<File> on;
    // Keeps the incoming order. The letter must match in case, and files on C:, such as the
    // installer itself, drop out.
    for (const File& f : o.files)
        if (f.path[0] == drive) on.push_back(f);
    return on;
}

// Files compared one by one, so a failure names the file and the field.
inline void expect_files(const std::vector<File>& got, const std::vector<File>& want)
{
    std::vector<std::string> got_paths, want_paths;
    for (const File& f : got) got_paths.push_back(f.path);
    for (const File& f : want) want_paths.push_back(f.path);
    // A missing or extra file is reported only here, since the loops below look at paths found on
    // both sides. Both lists must come in the same order.
    EXPECT_EQ(got_paths, want_paths);
    for (const File& w : want)
        for (const File& g : got)
            if (g.path == w.path) {
                EXPECT_EQ(g.data.size(), w.data.size()) << w.path;
                // Comparing inside EXPECT_TRUE keeps a mismatch from dumping file contents into
                // the report.
                EXPECT_TRUE(g.data == w.data) << w.path << ": bytes differ";
                EXPECT_EQ(g.attributes, w.attributes) << w.path;
                EXPECT_EQ(g.time, w.time) << w.path << ": time word";
                EXPECT_EQ(g.date, w.date) << w.path << ": date word";
            }
}

// KEYQUILL.EXE laid out again by the build's own tool with another manual.
inline std::vector<uint8_t> package_with_manual(const std::vector<uint8_t>& manual)
{
    const std::filesystem::path dos = KEYQUILL_DOS_DIR;
    // Process number and manual size keep test processes running side by side out of each other's
    // folder. A second call with the same size reuses the name, hence the removal before and
    // after.
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("kq-package-" + std::to_string(::getpid()) + "-" + std::to_string(manual.size()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "floppy");
    for (const char* name : {"KEYQUILL.SEG", "MACRO.COM", "COMPILER.COM"})
        std::filesystem::copy_file(dos / name, work / name);
    std::filesystem::copy_file(std::string(KEYQUILL_SOURCE_DIR) + "/payload/PRINTDOC.BAT", work / "PRINTDOC.BAT");
    {
        // The inner block closes the stream, and so flushes the manual to disk, before the tool
        // reads it.
        std::ofstream out(work / "KEYQUILL.DOC", std::ios::binary);
        out.write(reinterpret_cast<const char*>(manual.data()), std::streamsize(manual.size()));
    }
    // The tool takes a DOS-sized command line: short names from its own folder.
    const std::string command = "cd '" + work.string() + "' && '" + (dos / ".." / "bin" / "keyquill_package").string() +
                                "' KEYQUILL.SEG MACRO.COM COMPILER.COM KEYQUILL.DOC PRINTDOC.BAT OUT.EXE floppy";
    // A failed tool run is recorded without stopping, so the folder is still removed; without an
    // OUT.EXE the result is empty.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> exe = read_bytes((work / "OUT.EXE").string());
    std::filesystem::remove_all(work);
    return exe;
}

// A blank 360 KB diskette in A: (its free bytes), KEYQUILL.EXE on C:.
inline constexpr uint32_t diskette_bytes = 362496;

inline machine::Scenario installer_scenario(std::string input)
{
    machine::Scenario s;
    s.program = "C:\\KEYQUILL.EXE";
    s.files = {machine::dos_file("KEYQUILL.EXE")};
    // Only A: gets a set capacity. A test that needs another one replaces the whole list and must
    // name C: again. In the input, each carriage return answers one prompt.
    s.drives = {{'A', diskette_bytes}, {'C'}};
    s.input = std::move(input);
    return s;
}

// The root directory files of a FAT12 image: names, bytes (followed
// through the FAT), attributes and stamps, in directory order.
inline std::vector<File> floppy_image_files(const std::string& path)
{
    const std::vector<uint8_t> img = read_bytes(path);
    // Little-endian word. The checked access throws past the end, so an empty or truncated image
    // stops the test instead of yielding garbage.
    auto w = [&](size_t at) { return unsigned(img.at(at) | img.at(at + 1) << 8); };
    const unsigned sector = w(11), per_cluster = img.at(13), reserved = w(14), fats = img.at(16),
                   entries = w(17), fat_sectors = w(22);
    // The areas follow one another: reserved sectors, FAT copies, root directory, data. With
    // 512-byte sectors, 1 reserved, 2 FATs of 2 sectors and 112 entries, the FAT is at 512, the
    // root at 2560 and the data at 6144.
    const size_t fat = reserved * sector, root = (reserved + fats * fat_sectors) * sector;
    const size_t data = root + entries * 32, cluster_bytes = per_cluster * sector;
    auto next = [&](unsigned c) {
        // Entries are 12 bits, so two share three bytes. Cluster 2 reads the word at byte 3 and
        // keeps the low 12 bits; cluster 3 reads at byte 4 and keeps the high 12.
        const unsigned pair = w(fat + c * 3 / 2);
        return c & 1 ? pair >> 4 : pair & 0xFFF;
    };
    std::vector<File> files;
    for (unsigned i = 0; i < entries; ++i) {
        const size_t e = root + 32 * i;
        // A zero first byte marks the end of the used entries.
        if (img.at(e) == 0) break;
        // E5h marks a deleted entry; the mask skips volume labels (08h) and subdirectories (10h),
        // and with the label bit also long-name entries.
        if (img[e] == 0xE5 || (img[e + 11] & 0x18)) continue;
        std::string name(img.begin() + e, img.begin() + e + 8), ext(img.begin() + e + 8, img.begin() + e + 11);
        name.erase(name.find_last_not_of(' ') + 1);
        // For an all-blank extension the search gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased and no dot is added.
        ext.erase(ext.find_last_not_of(' ') + 1);
        // The archive bit is masked out, so an ordinary file compares equal to the attributes of 0
        // in the expected list.
        File f{"A:\\" + name + (ext.empty() ? "" : "." + ext), {}, uint8_t(img[e + 11] & ~0x20), uint16_t(w(e + 22)),
               uint16_t(w(e + 24))};
        const size_t size = w(e + 28) | size_t(w(e + 30)) << 16;
        // Stops at the recorded size or at the chain's end, whichever comes first; a chain that is
        // too short leaves the data short. An empty file has start cluster 0 and reads nothing.
        for (unsigned c = w(e + 26); f.data.size() < size && c >= 2 && c < 0xFF8; c = next(c)) {
            // Data clusters are numbered from 2.
            const size_t at = data + (c - 2) * cluster_bytes;
            // The last cluster gives only what is left: with 1024-byte clusters, 1500 bytes are
            // read as 1024 and then 476.
            const size_t n = std::min(cluster_bytes, size - f.data.size());
            f.data.insert(f.data.end(), img.begin() + at, img.begin() + at + n);
        }
        files.push_back(std::move(f));
    }
    return files;
}

}  // namespace installer_expect
