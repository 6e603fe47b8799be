// In-memory source and data files behind the compiler core's seams, with
// fault injection, and a run of the core the way the driver makes it.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "compiler/compilation.hpp"

namespace compiler_test {

using namespace keyquill::compiler;

struct FakeFiles {
    std::string source;
    size_t source_at = 0;
    std::vector<uint16_t> read_sizes;  // the count of every read, in order
    int fail_read = -1;                // this read (0 = first) fails

    std::vector<uint8_t> data;
    int writes = 0;
    int fail_write = -1;               // this write (0 = first) fails
    size_t disk_free = SIZE_MAX;       // a write beyond it is short

    std::string console;
};

inline FakeFiles* files;

inline uint16_t fake_read(uint8_t* buffer, uint16_t count)
{
    int n = int(files->read_sizes.size());
    files->read_sizes.push_back(count);
    if (n == files->fail_read) return transfer_failed;
    size_t left = files->source.size() - files->source_at;
    uint16_t got = uint16_t(left < count ? left : count);
    std::memcpy(buffer, files->source.data() + files->source_at, got);
    files->source_at += got;
    return got;
}

inline uint16_t fake_write(const uint8_t* buffer, uint16_t count)
{
    if (files->writes++ == files->fail_write) return transfer_failed;
    uint16_t stored = uint16_t(files->disk_free < count ? files->disk_free : count);
    files->data.insert(files->data.end(), buffer, buffer + stored);
    files->disk_free -= stored;
    return stored;
}

inline void fake_print_string(const char* text)
{
    const char* end = std::strchr(text, '$');
    files->console.append(text, end ? size_t(end - text) : std::strlen(text));
}

inline void fake_print_char(char c)
{
    files->console.push_back(c);
}

inline constexpr Seams fake_seams{fake_read, fake_write, fake_print_string, fake_print_char};

// One compilation over fake files; the object owns both.
struct Source {
    FakeFiles io;
    std::unique_ptr<Compilation> c = std::make_unique<Compilation>();

    explicit Source(std::string source)
    {
        io.source = std::move(source);
        files = &io;
        start_compilation(*c, fake_seams);
    }
    Source(const Source&) = delete;

    // Prime, compile, and write what is left in the buffer, as the driver does.
    Source& compile()
    {
        files = &io;
        if (prime_reader(*c)) keyquill::compiler::compile(*c);
        else report(*c);
        if (c->output.fill) fake_write(c->output.buffer, c->output.fill);
        return *this;
    }

    uint16_t errors() const { return c->diagnostics.error_count; }
    bool failed() const { return c->diagnostics.failed; }
    uint16_t macros() const { return c->macro_keys.macros; }
    State ended_in() const { return c->loop.ended_in; }
};

// Report blocks as the catalogue lays them out.
inline std::string block_name_and_line(const std::string& message, const std::string& name, int line)
{
    return message + "\r\n{" + name + "}\r\nThis occurred on line: " + std::to_string(line) + "\r\n\r\n";
}
inline std::string block_name_only(const std::string& message, const std::string& name)
{
    return message + "\r\n{" + name + "}\r\n\r\n";
}
inline std::string block_name_and_cancel(const std::string& message, const std::string& name)
{
    return message + "\r\n{" + name + "}\r\nCompile cancelled.\r\n\r\n";
}
inline std::string block_fatal(const std::string& message)
{
    return message + "\r\nCompile cancelled.\r\n\r\n";
}
inline std::string block_line_and_cancel(const std::string& message, int line)
{
    return message + "\r\nThis occurred on line: " + std::to_string(line) +
           "\r\nCompile cancelled.\r\n\r\n";
}
inline const std::string block_disk_full = "Disk is full. Compile cancelled.\r\n\r\n";
inline std::string block_internal(int check)
{
    return "Internal program error.\r\nContact programmer.\r\n\nThis occurred at offset: " +
           std::to_string(check) + "\r\n\r\nCompile cancelled.\r\n\r\n";
}

inline std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

}  // namespace compiler_test
