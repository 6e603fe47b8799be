// Arbitrary bytes as a source file: the compile must never fault, and a
// compile without a report must leave a sound data file whose macro count
// is its number of 0000h words.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "common/data_file_check.hpp"
#include "compiler/compilation.hpp"

namespace {

using namespace keyquill::compiler;
namespace df = keyquill::data_file;

const uint8_t* source;
size_t source_size, source_at;
std::vector<uint8_t> data;
size_t blocks_printed;

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    size_t n = source_size - source_at < count ? source_size - source_at : count;
    std::memcpy(buffer, source + source_at, n);
    source_at += n;
    return uint16_t(n);
}

uint16_t write_data(const uint8_t* buffer, uint16_t count)
{
    data.insert(data.end(), buffer, buffer + count);
    return count;
}

void print_string(const char* text)
{
    // Every report block opens with its catalogue text.
    for (uint8_t n = 0; n < message_count; ++n)
        if (text == message_text(n)) ++blocks_printed;
}

void print_char(char) {}

const Seams seams{read_source, write_data, print_string, print_char};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    source = bytes;
    source_size = size;
    source_at = 0;
    data.clear();
    blocks_printed = 0;

    static Compilation c;
    c = Compilation{};
    start_compilation(c, seams);
    if (!prime_reader(c)) fail("in-memory read failed");
    compile(c);
    if (c.output.fill) write_data(c.output.buffer, c.output.fill);

    if (data.size() != c.output.count) fail("output count differs from the bytes stored");
    if (c.diagnostics.failed != (c.diagnostics.error_count != 0)) fail("failure flag and error count disagree");
    if (blocks_printed != c.diagnostics.error_count) fail("error count differs from the blocks printed");
    if (c.diagnostics.failed) return 0;
    if (c.loop.ended_in != State::between_macros) fail("clean compile ended outside between macros");

    df::Check check = df::check_data_file(data.data(), data.size());
    if (check.fault != df::Fault::none) fail(df::fault_name(check.fault));
    size_t zero_words = 0;
    for (size_t at = df::head_size; at + 1 < data.size(); at += 2)
        if (df::word_at(data.data(), uint32_t(at)) == 0) ++zero_words;
    if (zero_words != c.macro_keys.macros) fail("macro count differs from the 0000h words");
    return 0;
}
