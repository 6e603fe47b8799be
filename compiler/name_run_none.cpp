// COMPILER.COM's name runs: none; each character takes the scanner's own
// path (see name_run.hpp).
#include "compiler/name_run.hpp"

namespace keyquill::compiler {

uint8_t take_name_run(Compilation&, char*, uint8_t length)
{
    return length;
}

}  // namespace keyquill::compiler
