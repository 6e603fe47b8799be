// The way back, three ways round. The input as a source: when it compiles
// without a report, the decompiler must accept the data file and its source
// must compile to the same bytes. The input as a data file: when the
// decompiler accepts it, its source must compile back to the input itself.
// The input as choices: a sound data file built from the vocabulary, which
// must come back byte for byte.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include "compiler/vocabulary.hpp"
#include "compiler/vocabulary_listing.hpp"
#include "tools/data_file_view.hpp"
#include "tools/decompiler.hpp"
#include "compiler/memory_compile.hpp"
#include "common/data_file.hpp"

namespace {

using namespace keyquill::tools;
using keyquill::compiler::compile_in_memory;
using keyquill::compiler::MemoryCompile;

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

// Every key word a body can hold, and the macro definable ones, each once.
struct Words {
    std::vector<keyquill::KeyWord> keystrokes, definable;
    Words()
    {
        std::set<keyquill::KeyWord> seen;
        for (uint8_t i = 0; i < keyquill::compiler::expression_key_count; ++i) {
            auto entry = keyquill::compiler::expression_key_entry(i);
            if (entry.directive || !seen.insert(entry.key_word).second) continue;
            keystrokes.push_back(entry.key_word);
            if (entry.macro_definable) definable.push_back(entry.key_word);
        }
        for (int c = 0x1C; c <= 0xFE; ++c)
            if (c != 0x7F && seen.insert(keyquill::compiler::character_key_word(uint8_t(c))).second)
                keystrokes.push_back(keyquill::compiler::character_key_word(uint8_t(c)));
    }
};

void put_word(std::vector<uint8_t>& data, keyquill::KeyWord word)
{
    data.push_back(uint8_t(word));
    data.push_back(uint8_t(word >> 8));
}

// Options bit, toggle choice, then per macro: a length, a key choice, the keystrokes.
std::vector<uint8_t> chosen_data_file(const uint8_t* bytes, size_t size)
{
    static const Words words;
    size_t at = 0;
    auto next = [&] { return at < size ? bytes[at++] : uint8_t(0); };
    std::vector<keyquill::KeyWord> keys = words.definable;
    std::vector<uint8_t> data{uint8_t(next() & 1)};
    uint8_t toggle = next();
    if (toggle & 1) {
        size_t k = toggle % keys.size();
        put_word(data, keys[k]);
        keys.erase(keys.begin() + long(k));
    } else {
        put_word(data, 0xFFFF);
    }
    do {
        // A short macro, or (top bit set, a second byte) one of up to 2,048
        // keystrokes, while it fits the largest data file.
        size_t room = (keyquill::data_file::largest_size - data.size() - 4) / 2;
        uint8_t pick = next();
        size_t length = pick & 0x80 ? 1 + ((pick & 0x7F) << 8 | next()) % 2048 : 1 + pick % 64;
        if (length > room) break;
        size_t k = next() % keys.size();
        put_word(data, keys[k]);
        keys.erase(keys.begin() + long(k));
        // Two bytes a pick: the keystrokes are more than 256.
        for (size_t n = 0; n < length; ++n)
            put_word(data, words.keystrokes[(next() << 8 | next()) % words.keystrokes.size()]);
        put_word(data, 0);
    } while (at < size && !keys.empty());
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    MemoryCompile first = compile_in_memory(std::string(reinterpret_cast<const char*>(bytes), size));
    if (first.clean) round_trip(first.data, "a compiled source");
    if (read_data_file_view(bytes, size).ok()) round_trip(std::vector<uint8_t>(bytes, bytes + size), "a data file");
    round_trip(chosen_data_file(bytes, size), "a chosen data file");
    return 0;
}
