// A file name as DOS 2 and 3 take it: every path component in capitals,
// its name cut to 8 characters and its extension to 3 (what follows a
// second "." dropped), so that RECORD names a file as DOS names it.
// Freestanding.
#pragma once

namespace keyquill::recorder {

// In place: the result is never longer. A drive, "." and ".." stay.
void to_dos_name(char* name);

}  // namespace keyquill::recorder
