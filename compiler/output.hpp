// The output store: every byte of the data file passes through the output
// buffer, written to disk 255 bytes at a time.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::compiler {

struct Compilation;

inline constexpr uint8_t output_buffer_size = 255;
// The 65,535th byte is refused, so a complete (odd-sized) file has at most 65,533.
inline constexpr uint16_t output_limit = 65534;

struct Output {
    uint8_t buffer[output_buffer_size];
    uint8_t fill;    // bytes held, not yet written
    uint16_t count;  // bytes stored so far, written or held
};

// False after setting "Data file now too big.", "Error writing data file."
// or "Disk is full. "; a failed write leaves the buffer full.
bool store_byte(Compilation& c, uint8_t byte);
// The ASCII byte, then (when that was stored) the scan byte.
bool store_key_word(Compilation& c, KeyWord key);
// The finish's write of the bytes still held, in one request, reported:
// false after "Error writing data file." (the finish stops there); a
// short write counts as "Disk is full. " unless an error came before.
bool write_last_block(Compilation& c);

}  // namespace keyquill::compiler
