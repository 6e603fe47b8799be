// Everything one compiler run holds, passed explicitly to every stage:
// bytes -> reader -> scanner -> compile loop -> output store.
#pragma once
#include "compiler/compile_loop.hpp"
#include "compiler/diagnostics.hpp"
#include "compiler/macro_key_table.hpp"
#include "compiler/output.hpp"
#include "compiler/reader.hpp"
#include "compiler/scanner.hpp"
#include "compiler/seams.hpp"
#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

struct Compilation {
    const Seams* io;
    Reader reader;
    Diagnostics diagnostics;
    Scanner scanner;
    CompileLoop loop;
    Output output;
    MacroKeyTable macro_keys;
};

// Readies a zeroed Compilation (the DOS .bss or a value-initialised one).
inline void start_compilation(Compilation& c, const Seams& io)
{
    c.io = &io;
    c.reader.tab_count = tab_width;
    c.reader.line = 1;
}

}  // namespace keyquill::compiler
