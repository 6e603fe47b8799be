// COMPILER.COM's body runs: none; each character takes the compile loop's
// own path (see body_run.hpp).
#include "compiler/body_run.hpp"

namespace keyquill::compiler {

void take_body_run(Compilation&) {}

}  // namespace keyquill::compiler
