#include "compiler/compilation.hpp"

namespace keyquill::compiler {

bool store_byte(Compilation& c, uint8_t byte)
{
    Output& out = c.output;
    if (out.count == output_limit) {
        set_error(c, error_too_big);
        return false;
    }
    if (out.fill == output_buffer_size) {
        uint16_t written = c.io->write_data(out.buffer, output_buffer_size);
        if (written == transfer_failed) {
            set_error(c, error_writing_data);
            return false;
        }
        if (written < output_buffer_size) {
            set_error(c, error_disk_full);
            return false;
        }
        out.fill = 0;
    }
    out.buffer[out.fill++] = byte;
    ++out.count;
    return true;
}

bool store_key_word(Compilation& c, KeyWord key)
{
    return store_byte(c, ascii_of(key)) && store_byte(c, scan_of(key));
}

bool write_last_block(Compilation& c)
{
    Output& out = c.output;
    if (!out.fill) return true;
    uint16_t written = c.io->write_data(out.buffer, out.fill);
    if (written == transfer_failed) {
        set_error(c, error_writing_data);
        report(c);
        return false;
    }
    // A short write after earlier errors adds no report of its own.
    if (written < out.fill && !c.diagnostics.failed) {
        set_error(c, error_disk_full);
        report(c);
    }
    return true;
}

}  // namespace keyquill::compiler
