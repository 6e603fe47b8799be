/*
 * Rebuilds the sample directory from nothing: each sample becomes a source file and adds one line
 * to samples.txt, which stays open through the loop.
 */
#include "payload/formatter/manual_samples.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace keyquill::manual {

// Everything under directory is deleted first, so it must hold nothing else worth keeping.
void write_samples(const std::vector<Sample>& samples, const std::string& directory)
{
    // Samples no longer in the manual must not linger for the tests.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream list(directory + "/samples.txt", std::ios::binary);
    for (const Sample& sample : samples) {
        std::ofstream source(directory + "/" + sample.name, std::ios::binary);
        // Binary mode keeps CR LF exactly as written on every host.
        for (const std::string& line : sample.lines) source << line << "\r\n";
        if (!source) throw std::runtime_error("cannot write sample " + sample.name);
        list << sample.name << ' ' << sample.source_lines() << ' ' << sample.macros << '\n';
    }
    if (!list) throw std::runtime_error("cannot write the sample list in " + directory);
}

}  // namespace keyquill::manual
