// A name as messages print it. A file name may hold any byte but "/" and
// NUL: a newline in it would forge a message line of its own, an ESC would
// drive the terminal. Names are printed as given unless they hold such
// bytes; then as the shell would read them back, the way ls and coreutils
// quote them: 'a'$'\n''b'.
#pragma once
#include <string>

namespace sys::host {

// `name`, or its shell-quoted form when it holds a control character, a
// C1 control or a byte that is no part of valid UTF-8.
std::string shown_name(const std::string& name);

// `text` between single quotes as messages quote a word ('-x'), or its
// shell-quoted form, which brings its own quotes.
std::string quoted_word(const std::string& text);

// `name` with every byte shown_name would escape replaced by "?", as ls -q
// shows it: the same length, for reports whose room is counted.
std::string name_with_marks(const std::string& name);

}  // namespace sys::host
