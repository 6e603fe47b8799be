// The label check over small sources: which labels it reports, and which
// it leaves alone (data, macro bodies, assembler-local labels).
#include <gtest/gtest.h>
#include "tests/support/label_contracts.hpp"

namespace {

struct Row {
    const char* what;
    const char* source;
    std::vector<std::string> reported;  // "line label why"
};

std::vector<std::string> shown(const std::string& source)
{
    std::vector<std::string> s;
    for (const label_contracts::Finding& f : label_contracts::check(source))
        s.push_back(std::to_string(f.line) + " " + f.label + " " + f.why);
    return s;
}

const Row rows[] = {
    {"a contract on the label's line", "    .text\nstart:   // in: DX the text; out: CF set on error\n    ret\n", {}},
    {"no comment at all", "    .text\nstart:\n    ret\n", {"2 start no contract"}},
    {"a comment that is no contract", "start:    // DX: the text -> AX changes\n", {"1 start no contract"}},
    {"the contract a line above does not count", "// in: DX the text\nstart:\n", {"2 start no contract"}},
    {"a numeric label, even with a contract", "    jc 1f\n1:  ret  // in: CF\n", {"2 1 numeric label"}},
    {"data labels need none", "    .section .rodata.texts, \"a\"\nbanner: .ascii \"x\"\n    .data\ncell: .word 0\n", {}},
    {"a code section told by its flags", "    .section .early.text.startup, \"ax\"\n_start:\n", {"2 _start no contract"}},
    {"a text section without flags", "    .section .text.hook\nhook:\n", {"2 hook no contract"}},
    {"back to code after pushsection",
     "    .text\n    .pushsection .rodata.x, \"a\"\ntable: .byte 1\n    .popsection\nnext:\n",
     {"5 next no contract"}},
    {"macro bodies and local labels are left alone",
     ".macro m\nloop\\@:\n    jmp loop\\@\n.endm\n.Llocal:\n    m\n", {}},
    {"a label followed by an instruction", "done: ret\n", {"1 done no contract"}},
    {"labels in comments are no labels", "    // note: this is prose\n", {}},
};

TEST(LabelContracts, ReportsExactlyTheLabelsWithoutContract)
{
    for (const Row& r : rows) EXPECT_EQ(shown(r.source), r.reported) << r.what;
}

}  // namespace
