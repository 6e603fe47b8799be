// Where a name leads, as the kernel's lookup finds it: the kind of target,
// the directory and name that hold it, the refusals.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include "host/target_resolution.hpp"

namespace {

namespace fs = std::filesystem;
using sys::host::Target;
using Kind = Target::Kind;

struct Scratch {
    fs::path dir;
    Scratch()
    {
        char pattern[] = "/tmp/kq-target-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { fs::remove_all(dir); }
};

struct Case {
    std::string name;          // relative to the scratch folder unless absolute
    int error;                 // 0, or the errno of the refusal
    Kind kind;                 // when found
    std::string folder, leaf;  // the directory (relative to the scratch folder) and name holding it
};

bool same_directory(int folder, const fs::path& expected)
{
    struct stat a, b;
    return ::fstat(folder, &a) == 0 && ::stat(expected.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

TEST(TargetResolution, LinksLeadToTheEntryThatHoldsTheFile)
{
    Scratch s;
    std::ofstream(s.dir / "REAL.KEY") << "real";
    fs::create_directory(s.dir / "SUB");
    fs::create_directory(s.dir / "FOLDER");
    fs::create_symlink("REAL.KEY", s.dir / "LINK");
    fs::create_symlink("LINK", s.dir / "CHAIN");
    fs::create_symlink("../REAL.KEY", s.dir / "SUB/UP");
    fs::create_symlink("SUB", s.dir / "SUBLINK");
    fs::create_symlink("NOPE.KEY", s.dir / "DANGLING");
    fs::create_symlink("LOOP", s.dir / "LOOP");
    fs::create_symlink("/dev/null", s.dir / "NULL");
    int file = ::open((s.dir / "REAL.KEY").c_str(), O_RDONLY);
    int pipe_ends[2];
    ASSERT_GE(file, 0);
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const std::string by_descriptor = "/dev/fd/" + std::to_string(file);
    const std::string pipe_by_descriptor = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
    const Case cases[] = {
        {"REAL.KEY", 0, Kind::regular, "", "REAL.KEY"},
        {"LINK", 0, Kind::regular, "", "REAL.KEY"},
        {"CHAIN", 0, Kind::regular, "", "REAL.KEY"},
        {"SUB/UP", 0, Kind::regular, "", "REAL.KEY"},
        {"SUBLINK/UP", 0, Kind::regular, "", "REAL.KEY"},
        {"SUB/../SUB/NEW.KEY", 0, Kind::missing, "SUB", "NEW.KEY"},
        {"SUBLINK/NEW.KEY", 0, Kind::missing, "SUB", "NEW.KEY"},
        {"NULL", 0, Kind::in_place, "", ""},
        {"/dev/null", 0, Kind::in_place, "", ""},
        {by_descriptor, 0, Kind::descriptor_file, "", ""},
        {pipe_by_descriptor, 0, Kind::in_place, "", ""},
        {"DANGLING", EACCES, Kind::missing, "", ""},
        {"LOOP", ELOOP, Kind::missing, "", ""},
        {"FOLDER", EISDIR, Kind::missing, "", ""},
        {"FOLDER/", EISDIR, Kind::missing, "", ""},
        {"NEW.KEY/", EISDIR, Kind::missing, "", ""},
        {"NODIR/NEW.KEY", ENOENT, Kind::missing, "", ""},
        {"REAL.KEY/NEW.KEY", ENOTDIR, Kind::missing, "", ""},
    };
    for (const Case& c : cases) {
        std::string name = c.name[0] == '/' ? c.name : (s.dir / c.name).string();
        Target t;
        sys::host::Failure f = sys::host::resolve_target(name.c_str(), t);
        EXPECT_EQ(f.error, c.error) << c.name << ": " << f.text();
        if (c.error) {
            EXPECT_EQ(t.folder, -1) << c.name;
            continue;
        }
        EXPECT_EQ(t.kind, c.kind) << c.name;
        if (c.kind == Kind::regular || c.kind == Kind::missing) {
            EXPECT_EQ(t.leaf, c.leaf) << c.name;
            EXPECT_TRUE(same_directory(t.folder, s.dir / c.folder)) << c.name;
        } else {
            EXPECT_EQ(t.folder, -1) << c.name;
        }
        if (c.name == pipe_by_descriptor) {
            EXPECT_EQ(t.own, pipe_ends[1]);
        }
        sys::host::release_target(t);
    }
    EXPECT_TRUE(sys::host::names_special_file(by_descriptor.c_str()));
    EXPECT_TRUE(sys::host::names_special_file((s.dir / "NULL").c_str()));
    EXPECT_FALSE(sys::host::names_special_file((s.dir / "LINK").c_str()));
    EXPECT_FALSE(sys::host::names_special_file((s.dir / "NEW.KEY").c_str()));
    ::close(file);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

}  // namespace
