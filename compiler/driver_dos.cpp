// COMPILER.COM as one translation unit: compiled whole (-fwhole-program),
// every stage learns that it works on the one Compilation, and addresses it
// directly instead of through a pointer, which keeps the image small.
#include "compiler/reader.cpp"
#include "compiler/diagnostics.cpp"
#include "compiler/scanner.cpp"
#include "compiler/name_run_none.cpp"
#include "compiler/output.cpp"
#include "compiler/compile_loop.cpp"
#include "compiler/body_run_none.cpp"
#include "compiler/driver_command_tail.cpp"
#include "compiler/driver_texts.cpp"
#include "compiler/driver.cpp"
#include "dos/file_identity.cpp"
