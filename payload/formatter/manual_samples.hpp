// The manual's sample sources as files, so that the tests can feed them to
// the compiler and compare its counts with what the manual states.
#pragma once
#include <string>
#include <vector>
#include "payload/formatter/manual_document.hpp"

namespace keyquill::manual {

// Writes each sample as DIR/NAME (CR LF line ends) and DIR/samples.txt, one
// line per sample: name, source lines and macros the compiler must report.
void write_samples(const std::vector<Sample>& samples, const std::string& directory);

}  // namespace keyquill::manual
