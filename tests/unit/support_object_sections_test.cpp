// Code sections are told by the object's own flags, not by their names:
// an object assembled here with code and data under names of one family.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "tests/support/object_sections.hpp"

namespace {

using object_sections::Kind;

TEST(ObjectSections, KindFromTheExecuteFlag)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kq-sections-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "t.s") << ".section .player.jump, \"ax\"\n jmp 1f\n1: ret\n"
                                  ".section .player.table, \"a\"\n .byte 1, 2\n"
                                  ".section .rodata.text, \"a\"\n .ascii \"x\"\n";
    std::string command = "as --32 -o " + (dir / "t.o").string() + " " + (dir / "t.s").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string object = (dir / "t.o").string();

    EXPECT_EQ(object_sections::kind(object, ".player.jump"), Kind::code);
    EXPECT_EQ(object_sections::kind(object, ".player.table"), Kind::data);
    EXPECT_EQ(object_sections::kind(object, ".rodata.text"), Kind::data);
    EXPECT_EQ(object_sections::kind(object, ".text.none"), Kind::missing);
    EXPECT_EQ(object_sections::kind((dir / "t.s").string(), ".player.jump"), Kind::missing);  // not ELF
    EXPECT_EQ(object_sections::kind((dir / "absent.o").string(), ".text"), Kind::missing);
    std::filesystem::remove_all(dir);
}

}  // namespace
