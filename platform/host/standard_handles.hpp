// The standard handles of a host program, and what became of its output.
#pragma once

namespace sys::host {

// Handles 0 to 2 that are closed at start are opened on /dev/null, the
// wrong way round (0 for writing, 1 and 2 for reading): no file opened
// later takes their numbers, and output to a closed handle still fails.
// A closed pipe then gives EPIPE instead of SIGPIPE, and a file past the
// size limit EFBIG instead of SIGXFSZ. Every other ending signal goes
// through host/fatal_signals.
void settle_standard_handles();

// Console output of the service layer: written whole or, after the first
// failure, no more.
void write_console(const void* bytes, unsigned long count);

// While on: console output goes to the terminal that standard input reads,
// when standard output is not that terminal (prompts there, not in a log).
void console_on_input_terminal(bool on);

// The exit status once output is flushed: `status`, or 1 when standard
// output failed (said on standard error, except for a closed pipe).
int final_status(int status);

}  // namespace sys::host
