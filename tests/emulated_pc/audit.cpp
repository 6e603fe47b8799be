// The 8086 audit and the 8088 clocks: every instruction run inside an
// audited image (resident copies too, until DOS takes the memory back) is
// decoded by the strict 8086 decoder, and one the first processors lack
// fails the running test, naming image, offset and bytes. The audited
// instructions and those of the counted range add up their 8088 clocks
// (tests/support/i8086_clocks.cpp states the model). Each address is
// decoded once while its bytes stay loaded.
#include <gtest/gtest.h>
#include <cstdio>
#include <string_view>
#include "machine_impl.hpp"

namespace machine {

namespace {

// The programs the audit watches, by file name. An 8086 program joins
// with one line.
struct AuditedProgram {
    std::string_view file;
    std::string_view shown_as;   // in a failure
};
constexpr AuditedProgram audited_programs[] = {
    {"MACRO.COM", "MACRO.COM"},
    {"COMPILER.COM", "COMPILER.COM"},
    {"RECORD.COM", "RECORD.COM"},
    // Of the .EXE only the installer segment runs; its whole load image is watched.
    {"KEYQUILL.EXE", "KEYQUILL.EXE's installer segment"},
};

// Distinct offsets reported per machine; the count goes on past it.
constexpr unsigned reported_at_most = 8;

std::string_view base_name(std::string_view path) { return path.substr(path.find_last_of("\\:") + 1); }

}  // namespace

void Machine::Impl::audit_load(const std::string& path, uint16_t psp, uint32_t block_end, uint32_t begin,
                               uint32_t end, uint32_t origin)
{
    // The block DOS gave this program held no audited code any more.
    audit_forget(linear(psp, 0), block_end);
    const std::string_view name = base_name(path);
    for (const AuditedProgram& p : audited_programs) {
        if (name != p.file) continue;
        audited.push_back({std::string(p.shown_as), psp, begin, end, origin, begin, {}});
        audited.back().decoded.resize(end - begin);
        return;
    }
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

// New bytes over code: decode them afresh when they run.
void Machine::Impl::forget_decoding(uint32_t begin, uint32_t end)
{
    auto forget = [&](std::vector<Decoded>& decoded, uint32_t from) {
        for (uint32_t a = std::max(begin, from); a < end && a - from < decoded.size(); ++a) decoded[a - from] = {};
    };
    for (AuditedImage& i : audited) forget(i.decoded, i.decoded_from);
    forget(range_decoded, range_begin);
}

// On every instruction in an audited image or the range: indexes, not
// iterators, keep the sanitized frame small.
void Machine::Impl::measure(uint32_t address, bool in_range)
{
    AuditedImage* image = nullptr;
    for (size_t k = 0, n = audited.size(); k < n; ++k)
        if (address >= audited[k].begin && address < audited[k].end) {
            image = &audited[k];
            break;
        }
    Decoded* d = nullptr;
    if (image) {
        ++out.audited_instructions;
        d = &image->decoded[address - image->decoded_from];
        if (!d->seen) decode(address, *d, image);
    } else if (in_range) {
        d = &range_decoded[address - range_begin];
        if (!d->seen) decode(address, *d, nullptr);
    } else {
        return;
    }
    charge(*d, address, in_range, image != nullptr);
}

[[gnu::noinline]] void Machine::Impl::decode(uint32_t address, Decoded& d, const AuditedImage* image)
{
    uint8_t bytes[i8086::longest];
    read(address, bytes, sizeof bytes);
    const i8086::Instruction i = i8086::decode(bytes);
    d = {true, uint8_t(i.length), i.clocks};
    if (!image || i.on_8086()) return;
    ++audit_failures;
    if (audit_failures > reported_at_most) return;
    std::string shown;
    char b[8];
    for (size_t k = 0; k < std::max<size_t>(i.length, 1); ++k) {
        std::snprintf(b, sizeof b, " %02X", bytes[k]);
        shown += b;
    }
    // Offsets count as the image's map does; code below it, from the image's first byte.
    bool mapped = address >= image->origin;
    ADD_FAILURE() << "8086 audit: " << image->name << " runs an instruction beyond the 8086 at "
                  << (mapped ? "offset " : "load image offset ") << std::hex << std::uppercase
                  << (mapped ? address - image->origin : address - image->begin) << "h:" << shown << " ("
                  << (i.beyond ? i.beyond : "no instruction") << ")"
                  << (audit_failures == reported_at_most ? "; further offsets are counted, not listed" : "");
}

// The instruction about to run: its fixed clocks now, what depends on the
// run from CX and CL as it starts, a jump's when the next instruction shows
// where it went.
void Machine::Impl::charge(const Decoded& d, uint32_t address, bool in_range, bool audited_image)
{
    const i8086::Clocks& c = d.clocks;
    uint64_t clocks = c.base;
    if (c.per_repetition) {
        // The engine calls the hook once per repetition and once more as CX
        // reaches 0: the instruction's fixed part only at its first.
        if (address == repeating_at && count == repeating_count + 1) clocks = 0;
        repeating_at = address;
        repeating_count = count;
        if (reg(UC_X86_REG_CX) != 0) clocks += c.per_repetition;
    }
    if (c.per_bit) clocks += uint64_t(c.per_bit) * uint8_t(reg(UC_X86_REG_CX));
    if (c.taken) branch = {address + d.length, c.taken, in_range, audited_image};
    if (in_range) range_clocks += clocks;
    if (audited_image) out.audited_clocks += clocks;
}

void Machine::Impl::resolve_branch(uint32_t address)
{
    if (address != branch.fall_through) {
        if (branch.in_range) range_clocks += branch.taken;
        if (branch.audited) out.audited_clocks += branch.taken;
    }
    branch.taken = 0;
}

}  // namespace machine
