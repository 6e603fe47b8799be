// The emulated DOS seen from a real program: MPROBE.COM performs the calls
// its command tail lists and prints each answer. One row per scenario:
// tail, drives, input and faults -> console bytes, ending, exit code, files.
#include <gtest/gtest.h>
#include "machine.hpp"

namespace {

using machine::Ending;
using machine::Fault;
using machine::FaultKind;
using machine::File;
using machine::Scenario;

// The expected files built by file() take this stamp unless a row gives another, so it has to
// equal what the emulated DOS puts on a file that the program creates or writes. Change the
// scenario's defaults and these two must follow.
constexpr uint16_t stamp_time = 0x6000, stamp_date = 0x1C21;  // the scenario's defaults

// The table fills this struct by position, so moving or inserting a field silently shifts the
// meaning of the rows. The defaulted members at the end let a row stop early: one that ends after
// its console text expects no files besides MPROBE.COM and a normal exit with code 0.
struct Row {
    const char* what;
    std::string tail;
    std::string console;
    Scenario setup{};                // program, tail and MPROBE.COM are added
    std::vector<File> files{};       // every file but MPROBE.COM afterwards
    Ending ending = Ending::terminated;
    uint8_t exit_code = 0;
    // The rows use 0 for a normal exit, 1 for Ctrl-C, 2 for a critical error that ends the program
    // and 3 for staying resident. Exit code and type are checked separately, because a Ctrl-C
    // ending also has exit code 0.
    uint8_t type = 0;                // termination type
};

// The bytes are copied by the string's length, so data with embedded zeros survives, as in the row
// that expects six 00h bytes before "abcd".
File file(std::string path, std::string data, uint8_t attributes = 0, uint16_t time = stamp_time,
          uint16_t date = stamp_date)
{
    return File{std::move(path), std::vector<uint8_t>(data.begin(), data.end()), attributes, time, date};
}

// Its stamp differs from the default on purpose: a row that only reads the file expects 4321h and
// 1111h back, so a needless restamp at close would show up.
const File x10 = file("C:\\X", "0123456789", 0, 0x4321, 0x1111);

// The scenario comes in by value, so the caller's copy stays as it was. Its file list is replaced,
// not extended: files already in s are lost.
Scenario with(std::vector<File> files, Scenario s = {})
{
    s.files = std::move(files);
    return s;
}

// Faults name a DOS function, which of its calls is hit (counted from 1), the kind and a value.
// With {0x3D, 2, fail, 4} the first open gets handle 5, the second fails with code 4 and the third
// gets handle 6. Rows that start from an empty disk must pass {} for the files, or C:\X is there
// and counts in the comparison afterwards.
Scenario faults(std::vector<Fault> f, std::vector<File> files = {x10})
{
    Scenario s;
    s.faults = std::move(f);
    s.files = std::move(files);
    return s;
}

// These bytes feed DOS's console input directly; the keyboard lambda in rows() goes through the
// key queue instead.
Scenario input(std::string bytes)
{
    Scenario s;
    s.input = std::move(bytes);
    return s;
}

// Each row's tail is a list of one-letter requests with their arguments. MPROBE answers
// "letter=hex" on success and "letter!code" with a decimal error code on failure, so "e=000A" is a
// size of ten and "o!83" is error 53h. The first handle is 5 because DOS hands a program 0 to 4
// already open. A write's data starts again at 'a' on each request: w5 and then a write cut to 3
// bytes leave "abcdeabc".
std::vector<Row> rows()
{
    Scenario tiny_a;
    // Ten bytes of room on A: make the limits easy to trace: three writes of 8 bytes return 8, 2
    // and 0. After a seek to 6 the gap counts as used, so a write of 8 returns 4.
    tiny_a.drives = {{'A', 10}, {'C'}};
    // The copy is taken for its small drive; the file then fills all ten bytes, so a write inside
    // it can succeed only if overwritten bytes need no new room.
    Scenario full_a = tiny_a;
    full_a.files = {file("A:\\F", "0123456789")};
    Scenario limit2 = with({x10});
    // The limit does not count the five standard handles: the two opens that succeed get 5 and 6,
    // and the third is refused.
    limit2.open_file_limit = 2;
    Scenario subdir;
    subdir.directories = {"C:\\SUB"};
    Scenario own_stamp;
    own_stamp.new_file_time = 0x0001;
    own_stamp.new_file_date = 0x0021;
    Scenario dos2 = with({x10});
    dos2.dos_major = 2;
    dos2.dos_minor = 11;
    // Copied from dos2, so C:\X exists here as well; the open that returns 3D00h is therefore not
    // a missing file but a function that DOS 1 lacks.
    Scenario dos1 = dos2;
    dos1.dos_major = 1;
    Scenario critical = faults({{0x3D, 1, FaultKind::critical_error, 2}});
    // The fifth value is how many attempts in a row raise the error. With 2, a handler that
    // answers retry is entered twice before the open succeeds, hence b=0002; without it the first
    // retry gets through and b is 1.
    Scenario critical_twice = faults({{0x3D, 1, FaultKind::critical_error, 2, 2}});
    Scenario critical_write = faults({{0x40, 1, FaultKind::critical_error, 0}});
    Scenario shell_fails = critical;
    // This answer counts when the program has installed no INT 24h handler, so its row has no Y
    // request.
    shell_fails.critical_answer = 3;
    // Built from critical and not from dos2, because it needs the fault; only the version changes,
    // which turns the same answer 3 from a failed call into a terminated program.
    Scenario critical_dos2 = critical;
    critical_dos2.dos_major = 2;

    // Each word has the scan code in the high byte and the character in the low byte. 1E61h is
    // read as 61h, while 3B00h has no character and takes two reads, 00h and then 3Bh.
    auto keyboard = [](std::vector<uint16_t> keys) {
        Scenario s;
        s.console_reads_keyboard = true;
        s.keys = std::move(keys);
        return s;
    };

    return {
        {"create, write, close, read back", " cC:\\A.TXT w5 x oC:\\A.TXT r10 x",
         "c=0005\r\nw=0005\r\nx=0000\r\no=0005\r\nr=0005 abcde\r\nx=0000\r\n", {}, {file("C:\\A.TXT", "abcde")}},
        {"create empties an existing file and stamps it", " cC:\\X x", "c=0005\r\nx=0000\r\n", with({x10}),
         {file("C:\\X", "")}},
        {"open of a missing file is code 2", " oC:\\NONE.TXT", "o!2\r\n"},
        {"a missing directory is code 3", " cC:\\NODIR\\A.TXT oC:\\NODIR\\A", "c!3\r\no!3\r\n"},
        {"a file in an existing directory", " cC:\\SUB\\A.TXT w2 x", "c=0005\r\nw=0002\r\nx=0000\r\n", subdir,
         {file("C:\\SUB\\A.TXT", "ab")}},
        {"read-only: create, open to write and delete are code 5, reading works",
         " cC:\\RO uC:\\RO dC:\\RO oC:\\RO r3", "c!5\r\nu!5\r\nd!5\r\no=0005\r\nr=0003 xyz\r\n",
         with({file("C:\\RO", "xyz", 1)}), {file("C:\\RO", "xyz", 1)}},
        {"writing through a handle opened to read is code 5", " oC:\\X w2", "o=0005\r\nw!5\r\n", with({x10}), {x10}},
        {"the FILES limit is code 4", " oC:\\X oC:\\X oC:\\X", "o=0005\r\no=0006\r\no!4\r\n", limit2, {x10}},
        {"closing a closed handle is code 6", " oC:\\X x x", "o=0005\r\nx=0000\r\nx!6\r\n", with({x10}), {x10}},
        {"delete", " dC:\\X oC:\\X", "d=0000\r\no!2\r\n", with({x10}), {}},
        {"a write past the capacity writes fewer bytes", " cA:\\F w8 w8 w8 x",
         "c=0005\r\nw=0008\r\nw=0002\r\nw=0000\r\nx=0000\r\n", tiny_a, {file("A:\\F", "abcdefghab")}},
        {"a gap left by a seek past the end takes room", " cA:\\F p6 w8 x", "c=0005\r\np=0006\r\nw=0004\r\nx=0000\r\n",
         tiny_a, {file("A:\\F", std::string(6, '\0') + "abcd")}},
                {"overwriting inside a full disk writes everything", " uA:\\F w4 x", "u=0005\r\nw=0004\r\nx=0000\r\n",
         full_a, {file("A:\\F", "abcd456789")}},
        {"a write of 0 bytes cuts the file at the pointer", " uC:\\X p4 w0 x", "u=0005\r\np=0004\r\nw=0000\r\nx=0000\r\n",
         with({x10}), {file("C:\\X", "0123")}},
        {"seek to the end gives the size", " oC:\\X e", "o=0005\r\ne=000A\r\n", with({x10}), {x10}},
        {"3Fh into a buffer at a fixed place, then past the end", " oC:\\X R4 e R4 x",
         "o=0005\r\nR=0004 0123\r\ne=000A\r\nR=0000 \r\nx=0000\r\n", with({x10}), {x10}},
        {"3Fh into another segment lands there, DS back after it", " z100 a10 oC:\\X I6 r4 x",
         "z=0000\r\na=0207\r\no=0005\r\nI=0006 012345\r\nr=0004 6789\r\nx=0000\r\n", with({x10}), {x10}},
        {"3Fh into another segment through a closed handle is code 6", " z100 a10 oC:\\X x I3",
         "z=0000\r\na=0207\r\no=0005\r\nx=0000\r\nI!6\r\n", with({x10}), {x10}},
        {"5700h reads the stamp", " oC:\\X g", "o=0005\r\ng=4321 1111\r\n", with({x10}), {x10}},
        {"5701h after the last write is kept", " cC:\\A w3 s x", "c=0005\r\nw=0003\r\ns=0000\r\nx=0000\r\n", {},
         {file("C:\\A", "abc", 0, 0x1234, 0x2345)}},
        {"a write after 5701h stamps the file again at close", " cC:\\A s w3 x",
         "c=0005\r\ns=0000\r\nw=0003\r\nx=0000\r\n", {}, {file("C:\\A", "abc")}},
        {"the stamp of new files is the scenario's", " cC:\\A x", "c=0005\r\nx=0000\r\n", own_stamp,
         {file("C:\\A", "", 0, 0x0001, 0x0021)}},
        {"a .COM holds the largest block: 48h is code 8 until it shrinks", " a10 z100 a10 f f",
         "a!8\r\nz=0000\r\na=0207\r\nf=0000\r\nf=0000\r\n"},
        {"releasing what is no block is code 9", " f1234", "f!9\r\n"},
        {"growing past the memory is code 8", " zFFFF", "z!8\r\n"},
        {"fault: the 2nd open fails with code 4", " oC:\\X oC:\\X oC:\\X", "o=0005\r\no!4\r\no=0006\r\n",
         faults({{0x3D, 2, FaultKind::fail, 4}}), {x10}},
        {"fault: the 2nd write writes 3 bytes", " cC:\\A w5 w5 x", "c=0005\r\nw=0005\r\nw=0003\r\nx=0000\r\n",
         faults({{0x40, 2, FaultKind::short_write, 3}}, {}), {file("C:\\A", "abcdeabc")}},
        {"fault: 48h refuses with code 8", " z100 a10 a10", "z=0000\r\na!8\r\na=0207\r\n",
         faults({{0x48, 1, FaultKind::fail, 8}}, {})},
        {"fault: 5701h refuses; close stamps as usual", " cC:\\A w1 s x", "c=0005\r\nw=0001\r\ns!5\r\nx=0000\r\n",
         faults({{0x5701, 1, FaultKind::fail, 5}}, {}), {file("C:\\A", "a")}},
        {"08h reads without echo", " k", "k=0051\r\n", input("Q")},
        {"0Ah echoes, beeps at a full buffer, ends with CR and no LF", " l5", "abcd\a\a\a\rl=0004 abcd\r\n",
         input("abcdefg\r")},
        {"0Ah takes back a character on backspace", " l9", "ab\b \bc\rl=0002 ac\r\n", input("ab\bc\r")},
        {"console input runs out: waiting for a key", " k", "", {}, {}, Ending::waiting_for_key},
        {"08h from the keyboard: an extended key gives 0, then its scan code", " k k k",
         "k=0000\r\nk=003B\r\nk=0061\r\n", keyboard({0x3B00, 0x1E61})},
        {"0Ah from the keyboard", " l9", "ab\rl=0002 ab\r\n", keyboard({0x1E61, 0x3062, 0x1C0D})},
        {"Ctrl-C from the keyboard ends the program", " k v", "^C\r\n", keyboard({0x2E03}), {},
         Ending::terminated, 0, 1},
        {"a typed-ahead Ctrl-C ends the program at its next console call", " v v", "^C\r\n",
         keyboard({0x2E03}), {}, Ending::terminated, 0, 1},
                {"the keyboard runs dry: waiting for a key", " k", "", keyboard({}), {}, Ending::waiting_for_key},
        {"Ctrl-C at 08h: DOS's own handler ends the program", " k v", "^C\r\n", input("\x03"), {},
         Ending::terminated, 0, 1},
        {"Ctrl-C at 0Ah: a handler's IRET repeats the request", " B0 l9 b",
         "B=0000\r\nab^C\r\ncd\rl=0002 cd\r\nb=0100\r\n", input("ab\x03" "cd\r")},
        {"Ctrl-C: a handler's RETF with carry ends the program", " B1 k v", "B=0000\r\n^C\r\n", input("\x03"), {},
         Ending::terminated, 0, 1},
        {"critical error answered fail: code 83", " Y3 oC:\\X b", "Y=0000\r\no!83\r\nb=0001\r\n", critical, {x10}},
        {"critical error answered retry: the call is made again", " Y1 oC:\\X b", "Y=0000\r\no=0005\r\nb=0001\r\n",
         critical, {x10}},
        {"critical error raised on the retry too", " Y1 oC:\\X b", "Y=0000\r\no=0005\r\nb=0002\r\n", critical_twice,
         {x10}},
        {"critical error answered ignore: success, nothing written", " Y0 uC:\\X w3 b",
         "Y=0000\r\nu=0005\r\nw=0003\r\nb=0001\r\n", critical_write, {x10}},
        {"critical error answered terminate ends the program", " Y2 oC:\\X v", "Y=0000\r\n", critical, {x10},
         Ending::terminated, 0, 2},
        {"critical error with the shell's own answer", " oC:\\X", "o!83\r\n", shell_fails, {x10}},
        {"DOS 2 knows no fail: it terminates", " Y3 oC:\\X v", "Y=0000\r\n", critical_dos2, {x10},
         Ending::terminated, 0, 2},
        {"DOS 2 reports its version", " v", "v=0002\r\n", dos2, {x10}},
        {"DOS 1 has no 30h and no handle calls: AL = 0", " v oC:\\X", "v=0000\r\no=3D00\r\n", dos1, {x10}},
        {"exit code", " q2A", "", {}, {}, Ending::terminated, 0x2A},
        {"closing handles 4 down to 0 frees exactly those: the next opens get 0 to 4, then 6",
         " oC:\\X K oC:\\X oC:\\X oC:\\X oC:\\X oC:\\X oC:\\X",
         "o=0005\r\nK=0000\r\no=0000\r\no=0001\r\no=0002\r\no=0003\r\no=0004\r\no=0006\r\n", with({x10}),
         {x10}},
        {"stay resident", " t20", "", {}, {}, Ending::stayed_resident, 0, 3},
        {"a child gets the tail, the parent's FCBs and the environment",
         " A:FOO.TXT Q.C z100 EC:\\MPROBE.COM T F N q7",
         "z=0000\r\nT=[ T F N q7]\r\nF=1:FOO     TXT 0:Q       C  \r\nN=COMSPEC=C:\\COMMAND.COM\r\nE=0000\r\n"},
        {"on DOS 2 too, with the stack put back by the caller", " A:FOO.TXT Q.C z100 EC:\\MPROBE.COM T F q7",
         "z=0000\r\nT=[ T F q7]\r\nF=1:FOO     TXT 0:Q       C  \r\nE=0000\r\n", dos2, {x10}},
        {"a missing child is code 2", " z100 EC:\\NONE.COM", "z=0000\r\nE!2\r\n"},
        {"no memory for a child is code 8", " EC:\\MPROBE.COM", "E!8\r\n"},
        {"fault: 4B00h refuses with code 5", " z100 EC:\\MPROBE.COM", "z=0000\r\nE!5\r\n",
         faults({{0x4B00, 1, FaultKind::fail, 5}}, {})},
    };
}

// GoogleTest finds this overload through the argument's namespace and shows a row by its title;
// without it the parameter would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class Dos : public testing::TestWithParam<Row> {};

// Runs one row on a machine of its own, so rows share no state and their order is free.
TEST_P(Dos, Scenario)
{
    const Row& row = GetParam();
    Scenario s = row.setup;
    s.program = "C:\\MPROBE.COM";
    s.tail = row.tail;
    // Added to the row's files, not assigned over them, since those are the disk contents the row
    // depends on.
    s.files.push_back(machine::dos_file("MPROBE.COM"));
    machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, row.console);
    EXPECT_EQ(o.ending, row.ending) << name(o.ending) << " " << o.crash_reason;
    EXPECT_EQ(o.exit_code, row.exit_code);
    EXPECT_EQ(o.termination_type, row.type);
    // MPROBE.COM is left out of the count because the rows don't list it.
    std::vector<File> after;
    for (const File& f : o.files)
        if (f.path != "C:\\MPROBE.COM") after.push_back(f);
    // The lookups below find missing files but not surplus ones; the equal count covers those.
    EXPECT_EQ(after.size(), row.files.size());
    for (const File& want : row.files) {
        const File* got = o.file(want.path);
        // Must be an ASSERT: the checks after it dereference the pointer.
        ASSERT_NE(got, nullptr) << want.path;
        EXPECT_EQ(std::string(got->data.begin(), got->data.end()), std::string(want.data.begin(), want.data.end()))
            << want.path;
        EXPECT_EQ(got->attributes, want.attributes) << want.path;
        EXPECT_EQ(got->time, want.time) << want.path;
        EXPECT_EQ(got->date, want.date) << want.path;
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(o.notes.empty()) << o.notes.front();
}

// Test names may not contain spaces or punctuation, so rows are named by index, not by title.
// Inserting a row renumbers the ones after it, which matters to filters that pick tests by name.
INSTANTIATE_TEST_SUITE_P(Rows, Dos, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// Inside an INT 24h handler DOS allows 01h-0Ch; a call above 0Ch ends its
// critical-error state (as a handler that returned straight to its program
// would make), so one made by a handler that then returns to DOS is noted.
TEST(CriticalErrorHandler, CallAbove0ChIsNotedWhenItReturnsToDos)
{
    // The three tails print the same console text, so only the notes tell the handlers apart. The
    // middle row expects none although its handler belongs to the same test.
    const struct {
        const char* tail;
        std::vector<std::string> notes;
    } rows[] = {
        {" Y13 oC:\\X", {"DOS call 19h inside the INT 24h handler"}},
        {" Y23 oC:\\X", {}},
        {" Y33 oC:\\X", {"DOS call 19h inside the INT 24h handler"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tail);
        Scenario s;
        s.program = "C:\\MPROBE.COM";
        s.tail = row.tail;
        // The contents of X don't matter, but it has to exist: the open should fail through the
        // critical error, with code 83, and not with code 2 for a missing file.
        s.files = {machine::dos_file("MPROBE.COM"), File{"C:\\X", {1, 2}}};
        s.faults = {{0x3D, 1, FaultKind::critical_error, 2}};
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.console, "Y=0000\r\no!83\r\n");
        // One error means the answer was taken as fail at once; a retry would have made the open
        // succeed.
        EXPECT_EQ(o.critical_errors, 1u);
        // Compares whole lists, so a note given twice fails as surely as a missing one.
        EXPECT_EQ(o.notes, row.notes);
    }
}

}  // namespace
