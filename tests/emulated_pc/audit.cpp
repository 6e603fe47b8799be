// The 8086 audit: every instruction run inside MACRO.COM's image (resident
// copies too, until DOS takes the memory back), COMPILER.COM's or
// KEYQUILL.EXE's installer segment is decoded by the strict 8086 decoder, and one the first
// processors lack fails the running test, naming image, offset and bytes.
// Each address is decoded once per load, so the audit costs little more
// than the instruction count the machine keeps anyway.
#include <gtest/gtest.h>
#include <cstdio>
#include "machine_impl.hpp"
#include "tests/support/i8086_decoder.hpp"

namespace machine {

namespace {

// Distinct offsets reported per machine; the count goes on past it.
constexpr unsigned reported_at_most = 8;
constexpr uint32_t linear_addresses = 0x110000;  // 1 MiB and the wrap-around above it

std::string base_name(const std::string& path) { return path.substr(path.find_last_of("\\:") + 1); }

}  // namespace

void Machine::Impl::audit_load(const std::string& path, uint16_t psp, uint32_t block_end, uint32_t begin,
                               uint32_t end, uint32_t origin)
{
    // The block DOS gave this program held no audited code any more.
    audit_forget(linear(psp, 0), block_end);
    std::string name = base_name(path);
    if (name == "KEYQUILL.EXE") name += "'s installer segment";
    else if (name != "MACRO.COM" && name != "COMPILER.COM") return;
    audited.push_back({name, psp, begin, end, origin});
    audit_checked.resize(linear_addresses);
    for (uint32_t a = begin; a < end && a < audit_checked.size(); ++a) audit_checked[a] = false;
}

void Machine::Impl::audit_forget(uint32_t freed_begin, uint32_t freed_end)
{
    for (AuditedImage& i : audited) {
        if (i.begin >= freed_begin && i.begin < freed_end) i.begin = std::min(i.end, freed_end);
        if (i.end > freed_begin && i.begin < freed_begin) i.end = freed_begin;
    }
    std::erase_if(audited, [](const AuditedImage& i) { return i.begin >= i.end; });
}

void Machine::Impl::audit_release(uint16_t psp)
{
    std::erase_if(audited, [&](const AuditedImage& i) { return i.psp == psp; });
}

void Machine::Impl::audit(uint32_t address)
{
    for (const AuditedImage& image : audited) {
        if (address < image.begin || address >= image.end) continue;
        ++out.audited_instructions;
        if (audit_checked[address]) return;
        audit_checked[address] = true;
        uint8_t bytes[i8086::longest];
        read(address, bytes, sizeof bytes);
        i8086::Instruction i = i8086::decode(bytes);
        if (i.on_8086()) return;
        ++audit_failures;
        if (audit_failures > reported_at_most) return;
        std::string shown;
        char b[8];
        for (size_t k = 0; k < std::max<size_t>(i.length, 1); ++k) {
            std::snprintf(b, sizeof b, " %02X", bytes[k]);
            shown += b;
        }
        // Offsets count as the image's map does; code below it, from the image's first byte.
        bool mapped = address >= image.origin;
        ADD_FAILURE() << "8086 audit: " << image.name << " runs an instruction beyond the 8086 at "
                      << (mapped ? "offset " : "load image offset ") << std::hex << std::uppercase
                      << (mapped ? address - image.origin : address - image.begin) << "h:" << shown << " ("
                      << (i.beyond ? i.beyond : "no instruction") << ")"
                      << (audit_failures == reported_at_most ? "; further offsets are counted, not listed" : "");
        return;
    }
}

}  // namespace machine
