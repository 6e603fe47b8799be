// What the host builds of the driver add to the DOS program: names taken
// whole from the arguments (paths longer than a command tail holds), --help
// and --version, and a run that replaces a data file without waiting for a
// key nobody can press. DOS builds (freestanding) never reach these.
#pragma once
#include <cstddef>
#include "compiler/driver_command_tail.hpp"

namespace keyquill::compiler {

inline constexpr bool hosted_driver = __STDC_HOSTED__;
// A host path, an extension and its terminator.
inline constexpr size_t host_name_room = 4096 + 4 + 1;
inline constexpr size_t driver_name_room = hosted_driver ? host_name_room : name_room;

// keyquill-compiler --help or --version as its first argument: prints and
// exits 0; otherwise returns.
void answer_host_options();

// Fills both names (extensions added as for a command tail) when a host
// program handed them over, or when the arguments hold both but do not fit a
// command tail. False: read the command tail.
bool take_host_names(char* source_name, char* data_name);

// True when an existing data file is replaced without waiting for Enter.
bool replace_without_asking();

// For a host program that reads the names from arguments of its own: each
// name as given, no blank splits it. Both shorter than host_name_room - 4.
void give_names(const char* source, const char* data, bool replace_without_asking);

}  // namespace keyquill::compiler
