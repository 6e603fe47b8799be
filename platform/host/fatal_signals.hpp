// Every signal that would end a host program, and that it may catch, goes
// through one handler: it removes the temporary files still on disk, gives
// the terminal back as it was found, then ends the program by that signal.
// Only SIGKILL (which cannot be caught) can leave either behind. A signal
// that was ignored when the program started stays ignored.
#pragma once
#include <termios.h>

namespace sys::host {

// Puts the handler on every such signal (once; later calls do nothing).
void watch_fatal_signals();

// A temporary file the handler removes: `name` in the directory `folder`
// (a descriptor). At most four are noted at a time; the name is short.
void note_temporary(int folder, const char* name);
void forget_temporary(int folder, const char* name);

// While noted, the handler sets standard input's terminal back to `as_found`.
void note_terminal(const termios& as_found);
void forget_terminal();

}  // namespace sys::host
