// A failed file operation: the errno, and the words that tell it when the
// system's text alone would mislead (the directory at fault, a name that
// is refused, a file whose owner could not be kept).
#pragma once
#include <cstring>
#include <string>

namespace sys::host {

struct Failure {
    int error = 0;       // errno; 0 when nothing failed
    std::string reason;  // empty: strerror(error) says it
    explicit operator bool() const { return error != 0; }
    std::string text() const { return reason.empty() ? std::strerror(error) : reason; }
};

}  // namespace sys::host
