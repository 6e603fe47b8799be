// The label check: every named label in the code of a shipped assembly
// source carries its contract, a comment on the label's own line that
// opens with "in:" (see docs/design.md for the fields), and no label is a
// bare number. Data labels, macro bodies and assembler-local `.L` labels
// are left alone.
#pragma once
#include <string>
#include <vector>

namespace label_contracts {

struct Finding {
    unsigned line;       // from 1
    std::string label;
    std::string why;     // "no contract" or "numeric label"
};

// The findings of one source file's text, in line order.
std::vector<Finding> check(const std::string& source);

}  // namespace label_contracts
