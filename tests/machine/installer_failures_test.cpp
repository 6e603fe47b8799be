// KEYQUILL.EXE's failure endings on the emulated PC: a full diskette in
// each file and in each of the manual's two pieces, DOS codes 5 and 4 and
// any other code from each request. Files before the failure stay complete
// with their stamps, the failing one stays as far as it got, nothing after
// it is written, and the run ends with exit code 1.
#include <gtest/gtest.h>

#include "installer_expect.hpp"

namespace {

using namespace installer_expect;
using machine::Fault;
using machine::FaultKind;
using machine::File;

enum Index { macro, compiler, manual, printdoc };
constexpr int absent = -1;

struct Row {
    const char* what;
    std::vector<Fault> faults;
    std::string text;          // the failure text before "Installation cancelled."
    Index failing;             // the file being written when it failed
    int bytes_left;            // of the failing file; absent when not created; -2: all of it
    bool stamp_tried = false;  // the stamp request was made (close failed after it)
    uint32_t capacity = diskette_bytes;
};
constexpr int whole = -2;

Fault fail(uint16_t call, unsigned nth, uint16_t code) { return Fault{call, nth, FaultKind::fail, code}; }
Fault short_write(unsigned nth, uint16_t bytes) { return Fault{0x40, nth, FaultKind::short_write, bytes}; }

// Requests in order: create 3Ch, write 40h, stamp 5701h, close 3Eh per
// file; the manual makes writes 3 and 4.
std::vector<Row> rows(const std::vector<File>& files)
{
    const uint32_t two = uint32_t(files[macro].data.size() + files[compiler].data.size());
    const std::string denied_manual = access_denied("A:\\KEYQUILL.DOC");
    return {
        {"disk full in MACRO.COM", {short_write(1, 0)}, disk_full, macro, 0},
        {"disk full in COMPILER.COM", {short_write(2, 100)}, disk_full, compiler, 100},
        {"disk full in the manual's first piece", {}, disk_full, manual, 30000, false, two + 30000},
        {"short first piece", {short_write(3, 65534)}, disk_full, manual, 65534},
        {"disk full in the manual's second piece", {}, disk_full, manual, 65535 + 100, false, two + 65535 + 100},
        {"short second piece", {short_write(4, 1)}, disk_full, manual, 65536},
        {"disk full in PRINTDOC.BAT", {short_write(5, 10)}, disk_full, printdoc, 10},
        {"code 5 at create", {fail(0x3C, 1, 5)}, access_denied("A:\\MACRO.COM"), macro, absent},
        {"code 5 at the manual's create", {fail(0x3C, 3, 5)}, denied_manual, manual, absent},
        {"code 5 at the manual's first write", {fail(0x40, 3, 5)}, denied_manual, manual, 0},
        {"code 5 at the manual's second write", {fail(0x40, 4, 5)}, denied_manual, manual, 65535},
        {"code 5 at the manual's stamp", {fail(0x5701, 3, 5)}, denied_manual, manual, whole},
        {"code 5 at the manual's close", {fail(0x3E, 3, 5)}, denied_manual, manual, whole, true},
        {"code 5 at PRINTDOC.BAT's write", {fail(0x40, 5, 5)}, access_denied("A:\\PRINTDOC.BAT"), printdoc, 0},
        {"code 4 at create", {fail(0x3C, 2, 4)}, too_many_files, compiler, absent},
        {"code 4 at close", {fail(0x3E, 1, 4)}, too_many_files, macro, whole, true},
        {"code 3 at create", {fail(0x3C, 4, 3)}, disk_error, printdoc, absent},
        {"code 1Fh at write", {fail(0x40, 2, 0x1F)}, disk_error, compiler, 0},
        {"code 2 at stamp", {fail(0x5701, 1, 2)}, disk_error, macro, whole},
        {"code 6 at close", {fail(0x3E, 4, 6)}, disk_error, printdoc, whole, true},
    };
}

TEST(InstallerFailures, EachFailureIsReportedAndEndsTheRun)
{
    REQUIRE_PACKAGE();
    const std::vector<File> files = carried();
    ASSERT_GT(files[manual].data.size(), 65536u) << "the rows need a manual of two pieces";
    for (const Row& row : rows(files)) {
        SCOPED_TRACE(row.what);
        machine::Scenario s = installer_scenario("\r\r");
        s.faults = row.faults;
        s.drives = {{'A', row.capacity}, {'C'}};
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.console, failure_console(row.text));
        EXPECT_EQ(o.ending, machine::Ending::terminated) << name(o.ending) << " " << o.crash_reason;
        EXPECT_EQ(o.exit_code, 1);

        std::vector<File> want(files.begin(), files.begin() + row.failing);
        std::optional<File> failed;
        if (row.bytes_left != absent) {
            File f = files[row.failing];
            if (row.bytes_left != whole) f.data.resize(size_t(row.bytes_left));
            failed = f;
        }
        std::vector<File> left = drive_files(o, 'A');
        // The failing file's stamp is whatever DOS gave it, never the fixed one
        // (unless the stamp request itself went through before close failed).
        for (auto it = left.begin(); it != left.end(); ++it)
            if (failed && it->path == failed->path) {
                if (!row.stamp_tried) {
                    EXPECT_FALSE(it->time == failed->time && it->date == failed->date) << "stamp was set";
                }
                failed->time = it->time;
                failed->date = it->date;
            }
        if (failed) want.push_back(*failed);
        expect_files(left, sorted(want));
    }
}

// A read-only file of the same name: DOS refuses the create with code 5
// and the file stays as it was.
TEST(InstallerFailures, ReadOnlyFileAlreadyThere)
{
    REQUIRE_PACKAGE();
    const std::vector<File> files = carried();
    machine::Scenario s = installer_scenario("\r\r");
    File locked = file("A:\\COMPILER.COM", "locked", 0x0001, 0x0021);
    locked.attributes = 0x01;
    s.files.push_back(locked);
    const machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, failure_console(access_denied("A:\\COMPILER.COM")));
    EXPECT_EQ(o.exit_code, 1);
    expect_files(drive_files(o, 'A'), sorted({files[macro], locked}));
}

}  // namespace
