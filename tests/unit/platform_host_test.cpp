// The POSIX service layer answers as DOS would: error codes, stamps, the
// command tail, and a full disk seen as a short write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "host/arguments.hpp"
#include "host/created_files.hpp"
#include "services.hpp"

namespace {

// Makes a new directory with its own name on each call, so tests do not see each other's files and
// entry counts start from zero.
std::string scratch_dir()
{
    // mkdtemp overwrites the six X's in place, so this must be a writable array and not a pointer
    // to a literal. The returned pointer leads into it, and the std::string result copies the name
    // before the array goes out of scope.
    char name[] = "/tmp/kq-platform-XXXXXX";
    return mkdtemp(name);
}

TEST(HostServices, MissingFileAndMissingPathAreTold)
{
    const std::string dir = scratch_dir();
    EXPECT_EQ(sys::open((dir + "/NOFILE.SRC").c_str(), sys::open_mode::read).error, sys::dos_error::file_not_found);
    EXPECT_EQ(sys::open((dir + "/NODIR/FILE.SRC").c_str(), sys::open_mode::read).error, sys::dos_error::path_not_found);
    EXPECT_EQ(sys::remove((dir + "/NOFILE.SRC").c_str()), sys::dos_error::file_not_found);
    EXPECT_EQ(sys::create((dir + "/NODIR/FILE.KEY").c_str(), 0).error, sys::dos_error::path_not_found);
    EXPECT_EQ(sys::open("NOFILE.SRC", sys::open_mode::read).error, sys::dos_error::file_not_found);
    // A plain POSIX open for reading succeeds on a directory, so the refusal has to be made by the
    // service layer.
    EXPECT_EQ(sys::open(dir.c_str(), sys::open_mode::read).error, sys::dos_error::access_denied);
    // rmdir removes only an empty directory, which this still is when the failed create above left
    // nothing behind.
    rmdir(dir.c_str());
}

TEST(HostServices, WriteReadSeekAndStampRoundTrip)
{
    const std::string name = scratch_dir() + "/DATA.KEY";
    auto created = sys::create(name.c_str(), 0);
    ASSERT_TRUE(created.ok());
    const char bytes[] = "\x01\xff\xff";
    // The array holds four bytes with its terminator; the count of 3 leaves that out.
    auto written = sys::write(created.value, bytes, 3);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value, 3);
    // 1987-07-21 15:40:02, a stamp with an odd minute and even seconds.
    const sys::Stamp stamp{0x7D01, 0x0EF5};
    // The stamp is set through the handle, so it must come before the close. In DOS packing 0x7D01
    // is hour 15, minute 40 and 1 two-second unit; 0x0EF5 is 1980 + 7, month 7, day 21.
    EXPECT_EQ(sys::set_stamp(created.value, stamp), 0);
    EXPECT_EQ(sys::close(created.value), 0);
    // Until this call the data is not under its own name, so the open below depends on it.
    EXPECT_EQ(sys::keep_created_file(name.c_str()), 0);

    auto opened = sys::open(name.c_str(), sys::open_mode::read);
    ASSERT_TRUE(opened.ok());
    auto size = sys::seek(opened.value, sys::seek_from::end, 0);
    EXPECT_EQ(size.error, 0);
    EXPECT_EQ(size.position, 3u);
    // The seek that measured the size left the position at the end; without this rewind the first
    // read would return 0 bytes.
    EXPECT_EQ(sys::seek(opened.value, sys::seek_from::start, 0).position, 0u);
    char back[8];
    auto got = sys::read(opened.value, back, sizeof back);
    EXPECT_EQ(got.value, 3);
    EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
    EXPECT_EQ(sys::read(opened.value, back, sizeof back).value, 0) << "end of file reads 0 bytes";
    sys::Stamp read_back{};
    EXPECT_EQ(sys::get_stamp(opened.value, read_back), 0);
    EXPECT_EQ(read_back.time, stamp.time);
    EXPECT_EQ(read_back.date, stamp.date);
    EXPECT_EQ(sys::close(opened.value), 0);
    EXPECT_EQ(sys::close(opened.value), sys::dos_error::invalid_handle);
    EXPECT_EQ(sys::remove(name.c_str()), 0);
}

std::string contents(const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return "<none>";
    char buffer[64];
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return std::string(buffer, n);
}

// The iterator skips "." and "..", so an empty directory counts 0.
size_t entries(const std::string& dir)
{
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// Written, flushed and closed, a created file is still beside its target;
// removed, it is gone and the target is as it was; kept, it is the target.
TEST(HostServices, ACreatedFileTakesItsTargetsPlaceOnlyWhenKept)
{
    const std::string dir = scratch_dir();
    const std::string name = dir + "/DATA.KEY";
    std::fclose(std::fopen(name.c_str(), "wb"));
    // Discarding goes first because it leaves the target empty for the second pass. The other way
    // round, "new" would already be there and the check for "" before the choice would fail.
    for (bool keep : {false, true}) {
        auto created = sys::create(name.c_str(), 0);
        ASSERT_TRUE(created.ok());
        EXPECT_EQ(sys::write(created.value, "new", 3).value, 3);
        EXPECT_EQ(sys::close(created.value), 0);
        EXPECT_EQ(contents(name), "");
        // The empty target and the pending file beside it make two.
        EXPECT_EQ(entries(dir), 2u);
        // Both calls take the target's name, yet while a created file is pending, remove discards
        // that file and spares the target.
        EXPECT_EQ(keep ? sys::keep_created_file(name.c_str()) : sys::remove(name.c_str()), 0);
        EXPECT_EQ(contents(name), keep ? "new" : "");
        EXPECT_EQ(entries(dir), 1u);
    }
    std::filesystem::remove_all(dir);
}

// Removing a name that is a device refuses, whatever asks for it.
TEST(HostServices, RemoveNeverUnlinksADeviceOrPipe)
{
    const std::string dir = scratch_dir();
    const std::string pipe = dir + "/PIPE";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(sys::remove(pipe.c_str()), sys::dos_error::access_denied);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    std::filesystem::remove_all(dir);
}

TEST(HostServices, FullDiskIsAShortWrite)
{
    // On Linux each write to /dev/full fails with "no space left"; systems without the device skip
    // the test.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    auto full = sys::open("/dev/full", 1);
    ASSERT_TRUE(full.ok());
    auto written = sys::write(full.value, "abc", 3);
    // A full disk is no error here, so a caller must compare the count with what it asked for: 0
    // against 3.
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.value, 0);
    sys::close(full.value);
}

// The args leave out the program name, and the text leaves out the length byte and the closing
// carriage return.
struct TailCase {
    std::vector<std::string> args;
    std::string text;
};

TEST(HostServices, CommandTailIsOneBlankThenArgumentsJoinedByBlanks)
{
    // The last row shows the cut: one blank and 200 X's would be 201 characters, but 126 are kept,
    // the blank and 125 X's. With the length byte and carriage return that fills 128 bytes.
    const TailCase cases[] = {
        {{}, ""},
        {{"FOO"}, " FOO"},
        {{"FOO", "BAR"}, " FOO BAR"},
        {{"A\tB", "C"}, " A\tB C"},
        {{std::string(200, 'X')}, " " + std::string(125, 'X')},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        sys::set_command_tail(int(argv.size()), argv.data());
        const uint8_t* tail = sys::command_tail();
        // This one is an ASSERT because the next two checks use the length byte to find the text
        // and its end.
        ASSERT_EQ(tail[0], c.text.size()) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail + 1), tail[0]), c.text);
        EXPECT_EQ(tail[1 + tail[0]], '\r');
    }
}

// Host programs that take paths read the arguments whole, past the tail's cut.
TEST(HostServices, ArgumentsStayWholeBeyondTheCommandTail)
{
    std::string long_path = "/" + std::string(300, 'p');
    std::vector<char*> argv{const_cast<char*>("prog"), const_cast<char*>(long_path.c_str()),
                            const_cast<char*>("B C")};
    sys::set_command_tail(int(argv.size()), argv.data());
    EXPECT_EQ(sys::argument_count(), 3);
    EXPECT_STREQ(sys::argument(0), "prog");
    // Comparing with a std::string compares the characters, all 301 of them, not the pointers.
    EXPECT_EQ(sys::argument(1), long_path);
    EXPECT_STREQ(sys::argument(2), "B C");
    // An index equal to the count gives null, as argv itself would.
    EXPECT_EQ(sys::argument(3), nullptr);
    // The whole tail would be 1 + 301 + 1 + 3 = 306 characters, so it is cut to 126 while the
    // arguments above stay complete.
    EXPECT_EQ(sys::command_tail()[0], 126);
}

}  // namespace
