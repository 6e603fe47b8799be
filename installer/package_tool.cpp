// keyquill_package SEGMENT MACRO.COM COMPILER.COM KEYQUILL.DOC PRINTDOC.BAT OUT.EXE FLOPPY_DIR
//
// Writes KEYQUILL.EXE, and into FLOPPY_DIR the four carried files with the
// modification times of their stamps (as UTC), for mcopy -m to put on the
// floppy image with the same stamps the installer sets.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <utime.h>
#include <vector>

#include "services.hpp"
#include "installer/carried_files.hpp"
#include "installer/exe_image.hpp"

namespace {

using installer::Bytes;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "keyquill_package: %s\n", why.c_str());
    sys::exit(1);
}

std::vector<std::string> arguments()
{
    const uint8_t* tail = sys::command_tail();
    std::vector<std::string> words;
    std::string word;
    for (unsigned i = 1; i <= tail[0]; ++i) {
        if (tail[i] == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += char(tail[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

Bytes load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void save(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) fail("cannot write " + path);
}

// The DOS stamp read as a UTC calendar time.
time_t utc_time(uint16_t time, uint16_t date)
{
    std::tm t{};
    t.tm_year = 80 + (date >> 9);
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    return timegm(&t);
}

}  // namespace

extern "C" void program_main()
{
    const std::vector<std::string> args = arguments();
    if (args.size() != 7)
        fail("usage: keyquill_package SEGMENT MACRO COMPILER MANUAL PRINTDOC OUT.EXE FLOPPY_DIR");
    const installer::PackageInputs inputs{load(args[0]), load(args[1]), load(args[2]), load(args[3]),
                                          load(args[4])};
    std::string error;
    const Bytes exe = installer::build_exe(inputs, error);
    if (exe.empty()) fail(error);
    save(args[5], exe);

    const Bytes* contents[] = {&inputs.macro, &inputs.compiler, &inputs.manual, &inputs.printdoc};
    unsigned i = 0;
    for (const installer::CarriedFile& file : installer::carried_files) {
        const std::string path = args[6] + "/" + (file.name + 3);  // past "A:\"
        save(path, *contents[i++]);
        const time_t when = utc_time(file.time, file.date);
        const utimbuf times{when, when};
        if (utime(path.c_str(), &times) != 0) fail("cannot stamp " + path);
    }
    sys::exit(0);
}
