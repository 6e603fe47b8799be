// A host program's arguments as main() received them. The DOS-shaped command
// tail holds 126 characters; host programs that take paths read them here.
#pragma once

namespace sys {

// Records argv and forms the command tail from it (main() calls it first).
void set_command_tail(int argc, char** argv);

int argument_count();
const char* argument(int index);  // nullptr past the last

}  // namespace sys
