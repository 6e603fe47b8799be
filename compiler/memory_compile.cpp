#include "compiler/memory_compile.hpp"
#include <cstring>
#include <memory>
#include "compiler/compilation.hpp"

namespace keyquill::compiler {

namespace {

// The core's seams are plain functions: one compile at a time.
struct Files {
    const std::string* source;
    size_t source_at;
    MemoryCompile* result;
} files;

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    size_t left = files.source->size() - files.source_at;
    uint16_t n = uint16_t(left < count ? left : count);
    std::memcpy(buffer, files.source->data() + files.source_at, n);
    files.source_at += n;
    return n;
}

uint16_t write_data(const uint8_t* buffer, uint16_t count)
{
    files.result->data.insert(files.result->data.end(), buffer, buffer + count);
    return count;
}

void print_string(const char* text)
{
    files.result->console.append(text, std::strchr(text, '$') - text);
}

void print_char(char c) { files.result->console.push_back(c); }

const Seams seams{read_source, write_data, print_string, print_char};

}  // namespace

MemoryCompile compile_in_memory(const std::string& source)
{
    MemoryCompile result{false, 0, {}, {}};
    files = Files{&source, 0, &result};
    auto c = std::make_unique<Compilation>();
    start_compilation(*c, seams);
    if (prime_reader(*c)) compile(*c);
    else report(*c);
    write_last_block(*c);  // this file takes every byte
    result.clean = !c->diagnostics.failed;
    result.errors = c->diagnostics.error_count;
    return result;
}

}  // namespace keyquill::compiler
