// The way back, both ways round. The input as a source: when it compiles
// without a report, the decompiler must accept the data file and its source
// must compile to the same bytes. The input as a data file: when the
// decompiler accepts it, its source must compile back to the input itself.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "tools/data_file_view.hpp"
#include "tools/decompiler.hpp"
#include "tools/memory_compile.hpp"

namespace {

using namespace keyquill::tools;

[[noreturn]] void fail(const char* what, const std::string& source)
{
    std::fprintf(stderr, "%s\n--- source ---\n%s\n", what, source.c_str());
    std::abort();
}

void round_trip(const std::vector<uint8_t>& data, const char* what)
{
    ViewReading reading = read_data_file_view(data.data(), data.size());
    if (!reading.ok()) fail((std::string(what) + ": refused: " + fault_text(reading)).c_str(), "");
    std::string source = source_text(reading.view);
    MemoryCompile again = compile_in_memory(source);
    if (!again.clean) fail((std::string(what) + ": the decompiled source has errors").c_str(), source);
    if (again.data != data) fail((std::string(what) + ": the decompiled source compiles to other bytes").c_str(), source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    MemoryCompile first = compile_in_memory(std::string(reinterpret_cast<const char*>(bytes), size));
    if (first.clean) round_trip(first.data, "a compiled source");
    if (read_data_file_view(bytes, size).ok()) round_trip(std::vector<uint8_t>(bytes, bytes + size), "a data file");
    return 0;
}
