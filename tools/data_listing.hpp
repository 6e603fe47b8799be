// `keyquill list`: a data file as a table a person reads. Bodies are shown
// as source text; a character without a key of its own (1Ch to 1Fh, 80h to
// FEh), which a source holds as the byte itself, is shown as <E9h>.
#pragma once
#include <string>
#include "tools/data_file_view.hpp"

namespace keyquill::tools {

std::string listing_text(const DataFileView& view);

}  // namespace keyquill::tools
