// keyquill-label-check FILE...: the label check over shipped assembly
// sources. Prints each label without its contract and the figure line;
// fails when there is any, or when a file cannot be read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include "tests/support/label_contracts.hpp"

int main(int argc, char** argv)
{
    unsigned files = 0, findings = 0;
    bool unreadable = false;
    for (int a = 1; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::printf("%s: cannot be read\n", argv[a]);
            unreadable = true;
            continue;
        }
        ++files;
        std::string text{std::istreambuf_iterator<char>(in), {}};
        for (const label_contracts::Finding& f : label_contracts::check(text)) {
            std::printf("%s:%u: %s: %s\n", argv[a], f.line, f.label.c_str(), f.why.c_str());
            ++findings;
        }
    }
    std::printf("label check: %u files, %u labels without a contract\n", files, findings);
    return findings || unreadable || !files ? 1 : 0;
}
