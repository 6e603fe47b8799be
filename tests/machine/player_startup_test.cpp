// MACRO.COM's start-up on the emulated PC, one row per command line or
// failure: tail, data file, faults -> console after the banner, ending,
// exit code, and what is left of the player in memory and the vectors.
#include <gtest/gtest.h>
#include "tests/support/data_file_bytes.hpp"
#include "machine.hpp"

namespace {

using machine::Ending;
using machine::Fault;
using machine::FaultKind;
using machine::File;
using machine::Scenario;

// The console is compared whole and from its start, with this text in front of what a row expects,
// so a single changed character here fails all the rows at once. The DOS 1 cases expect it too:
// the banner comes out before the version message.
const std::string banner =
    "\r\nKeyquill; Version 1.00\r\nA keyboard macro player for DOS\r\n\n"
    "Free to copy and share unchanged.\r\nProvided as is, without any warranty.\r\n\n";

using test_support::data_file;

// Keys as INT 16h returns them: scan code in the high byte, character in the low one, which is
// zero for keys without a character.
constexpr uint16_t F1 = 0x3B00, ALT_F10 = 0x7100;
// Options byte 0, toggle key Alt-F10, and one macro that turns F1 into the keys d, i, r and Enter.
// In bytes that is 1 for the options, 2 for the toggle, 2 for F1, 8 for the four keys and 2 for
// the closing zero word: 15, an odd size as the player demands.
const std::vector<uint8_t> f1_dir = data_file(0, ALT_F10, {{F1, 0x2064, 0x1769, 0x1372, 0x1C0D}});

// Puts the file in the root of C:, where the tails' bare names such as F1 find it once the player
// has added .KEY.
File key_file(std::string name, std::vector<uint8_t> bytes) { return File{"C:\\" + name, std::move(bytes)}; }

// One start-up case. The rows fill it by position, so a new field belongs at the end with a
// default; a row that sets a late field must spell out those before it, as the retry row does with
// 3, 1 for DOS version and answer.
struct Row {
    const char* what;
    // Passed on exactly as written, leading blank included. The blank matters, because the player
    // skips the first character whatever it is: XF1 still opens F1.KEY.
    std::string tail;
    std::string console;   // after the banner
    // The codes in the table add up: 1 when options bit 0 was read from the data file, 2 for
    // staying resident, 128 for a failure. A failed read after options 01h gives 128 + 1 = 129,
    // and a refused release of the environment under /D gives 128 + 2 = 130.
    uint8_t exit_code;
    Ending ending = Ending::terminated;
    std::vector<File> files{};  // besides MACRO.COM and KEYTEST.COM
    // Each fault gives the DOS function, which call of it is hit, the kind and the error code.
    // {0x3F, 2, fail, 0x1E} lets the first read fetch the options byte and fails the second. EXEC
    // is given with its subfunction, as 0x4B00.
    std::vector<Fault> faults{};
    uint8_t dos_major = 3;
    // The reply to INT 24h in DOS's own numbering: 1 retry, 2 terminate, 3 fail.
    uint8_t critical_answer = 2;
};

// Builds the whole table. A row's place in it becomes its test name, so a row inserted in the
// middle renames those after it.
std::vector<Row> rows()
{
    const std::vector<File> f1{key_file("F1.KEY", f1_dir)};
    // Options byte 1 is the {BREAK}={OFF} setting. It shows in the exit code: 1 after a program
    // run, 3 when resident, 129 after a failure.
    const std::vector<File> off{key_file("OFF.KEY", data_file(1, 0xFFFF, {{F1, 0x2064}}))};
    // Zero-filled files for the size limits: odd sizes from 3 to 65,535 load. The count is 32 bits
    // wide because two rows go past 65,535; 65,539 is 10003h, whose low word 3 would pass a check
    // that looked at 16 bits only.
    auto sized = [](uint32_t n) { std::vector<File> f{key_file("S.KEY", std::vector<uint8_t>(n, 0))}; return f; };
    // Loaded, this file covers the early start-up with HLT bytes: any code
    // that runs after the load from beyond the kept part crashes the run.
    std::vector<uint8_t> halts(4001, 0xF4);
    // The first byte is the options byte and not filler. At 0 it sets no option, so the rows with
    // this file expect plain 0, 2 and 128. The size of 4,001 is odd, as a loadable file needs.
    halts[0] = 0;
    const std::vector<File> h{key_file("H.KEY", halts)};
    // "F1" grows by ".KEY" and its zero: 6 bytes past the tail's 126 (words
    // of X are skipped by MPROBE.COM)
    const std::string long_tail = " F1 MPROBE.COM T " + std::string(109, 'X');
    // A program's tail starts right after its name, blanks included, so three blanks before T come
    // back as three. In the long row 17 + 109 characters make 126, and substr(14) cuts " F1
    // MPROBE.COM" to leave what the program must receive.
    return {
        {"no tail", "", "Bad parameters.\r\n\r\n", 128},
        {"one character", " ", "Bad parameters.\r\n\r\n", 128},
        {"one word", " F1", "Bad parameters.\r\n\r\n", 128, Ending::terminated, f1},
        {"one word and blanks", " F1    ", "Bad parameters.\r\n\r\n", 128, Ending::terminated, f1},
        {"a tab joins the words", " F1\tKEYTEST.COM", "Bad parameters.\r\n\r\n", 128, Ending::terminated, f1},
        {"missing data file gets .KEY in the message", " NOPE KEYTEST.COM",
         "File not found:\r\n\"NOPE.KEY\"\r\n\r\n", 128},
        {"a dotted directory adds no extension", " A.B\\FILE KEYTEST.COM",
         "Path not found:\r\n\"A.B\\FILE\"\r\n\r\n", 128},
        {"first tail character is skipped unseen", "XF1 KEYTEST.COM", "", 0, Ending::terminated, f1},
        {"program without its extension is not found", " F1 KEYTEST", "File not found:\r\n\"KEYTEST\"\r\n\r\n",
         128, Ending::terminated, f1},
        {"the program gets its tail, the player's FCBs and environment", "   F1    MPROBE.COM   T F N",
         "T=[   T F N]\r\nF=0:F1          0:MPROBE  COM\r\nN=COMSPEC=C:\\COMMAND.COM\r\n", 0, Ending::terminated, f1},
        {"execution mode with {BREAK}={OFF}", " OFF KEYTEST.COM", "", 1, Ending::terminated, off},
        {"program not found after options 01h", " OFF NOPROG.COM", "File not found:\r\n\"NOPROG.COM\"\r\n\r\n",
         129, Ending::terminated, off},
        {"the enhanced-keyboard switch alone", " F1 /E", "Bad parameters.\r\n\r\n", 128, Ending::terminated, f1},
        {"the enhanced-keyboard switch and blanks", " F1 /e   ", "Bad parameters.\r\n\r\n", 128,
         Ending::terminated, f1},
        {"the switch hands the second word's place to the program", " F1 /E  MPROBE.COM T A",
         "T=[ T A]\r\n", 0, Ending::terminated, f1},
        {"the switch and /D stay resident", " F1 /E /D", "", 2, Ending::stayed_resident, f1},
        {"/E after the second word is the program's", " F1 MPROBE.COM T /E", "T=[ T /E]\r\n", 0,
         Ending::terminated, f1},
        {"resident", " F1 /dos", "", 2, Ending::stayed_resident, f1},
        {"resident, anything after /D ignored", " F1 /D anything", "", 2, Ending::stayed_resident, f1},
        {"resident with {BREAK}={OFF}", " OFF.KEY /D", "", 3, Ending::stayed_resident, off},
        {"options bit 1 stays resident over a program name", " R KEYTEST.COM", "", 2, Ending::stayed_resident,
         {key_file("R.KEY", data_file(2, 0xFFFF, {{F1, 0x2064}}))}},
        {"size 0", " S KEYTEST.COM", "Data file invalid.\r\n\r\n", 128, Ending::terminated, sized(0)},
        {"size 1", " S KEYTEST.COM", "Data file invalid.\r\n\r\n", 128, Ending::terminated, sized(1)},
        {"size 2", " S KEYTEST.COM", "Data file invalid.\r\n\r\n", 128, Ending::terminated, sized(2)},
        {"size 3 loads", " S KEYTEST.COM", "", 0, Ending::terminated, sized(3)},
        {"size 4", " S KEYTEST.COM", "Data file invalid.\r\n\r\n", 128, Ending::terminated, sized(4)},
        {"size 65,535 loads", " S KEYTEST.COM", "", 0, Ending::terminated, sized(65535)},
        {"size 65,536", " S KEYTEST.COM", "Data file too big.\r\n\r\n", 128, Ending::terminated, sized(65536)},
        {"size 65,539: a small odd low word does not pass", " S KEYTEST.COM", "Data file too big.\r\n\r\n", 128,
         Ending::terminated, sized(65539)},
        {"a full 126-character tail: the program still gets all of its own", long_tail,
         "T=[" + long_tail.substr(14) + "]\r\n", 0, Ending::terminated, f1},
        {"DOS 1", " F1 KEYTEST.COM", "Invalid DOS Version.\r\n\r\n", 0, Ending::terminated, f1, {}, 1},
        {"DOS 2 runs the program", " F1 KEYTEST.COM", "", 0, Ending::terminated, f1, {}, 2},
        {"open refused: access denied", " F1 KEYTEST.COM", "Access denied to read file:\r\n\"F1.KEY\"\r\n\r\n", 128,
         Ending::terminated, f1, {{0x3D, 1, FaultKind::fail, 5}}},
        {"open refused: too many files", " F1 KEYTEST.COM",
         "Too many files opened under DOS.\r\nError occurred attempting to open:\r\n\"F1.KEY\"\r\n\r\n", 128,
         Ending::terminated, f1, {{0x3D, 1, FaultKind::fail, 4}}},
        {"open refused: other code", " F1 KEYTEST.COM", "Error on disk access.\r\n\r\n", 128, Ending::terminated,
         f1, {{0x3D, 1, FaultKind::fail, 0x1F}}},
        {"size unknown", " F1 KEYTEST.COM", "Error on disk access.\r\n\r\n", 128, Ending::terminated, f1,
         {{0x42, 1, FaultKind::fail, 6}}},
        {"read fails after the options byte", " OFF KEYTEST.COM", "Error on disk access.\r\n\r\n", 129,
         Ending::terminated, off, {{0x3F, 2, FaultKind::fail, 0x1E}}},
        {"close fails", " F1 KEYTEST.COM", "Error on disk access.\r\n\r\n", 128, Ending::terminated, f1,
         {{0x3E, 1, FaultKind::fail, 6}}},
        {"shrink refused", " F1 KEYTEST.COM", "Memory Error.\r\n\r\n", 128, Ending::terminated, f1,
         {{0x4A, 1, FaultKind::fail, 7}}},
        {"allocation refused: code 8", " F1 KEYTEST.COM", "Insufficient memory.\r\n\r\n", 128, Ending::terminated,
         f1, {{0x48, 1, FaultKind::fail, 8}}},
        {"release of the data block refused", " F1 KEYTEST.COM", "Memory Error.\r\n\r\n", 128, Ending::terminated,
         f1, {{0x49, 1, FaultKind::fail, 9}}},
        {"release of the environment refused", " F1 /D", "Insufficient memory.\r\n\r\n", 130, Ending::terminated,
         f1, {{0x49, 1, FaultKind::fail, 8}}},
        {"program cannot be loaded for memory: disk message", " F1 KEYTEST.COM", "Error on disk access.\r\n\r\n",
         128, Ending::terminated, f1, {{0x4B00, 1, FaultKind::fail, 8}}},
        {"critical error while loading, answered terminate", " F1 KEYTEST.COM", "", 128, Ending::terminated, f1,
         {{0x4B00, 1, FaultKind::critical_error, 2}}},
        {"critical error while loading answered retry goes back to DOS", " F1 KEYTEST.COM", "", 0,
         Ending::terminated, f1, {{0x4B00, 1, FaultKind::critical_error, 2}}, 3, 1},
        {"critical error while loading answered fail reaches DOS: a disk error", " F1 KEYTEST.COM",
         "Error on disk access.\r\n\r\n", 128, Ending::terminated, f1, {{0x4B00, 1, FaultKind::critical_error, 2}},
         3, 3},
        {"critical error inside the program answered terminate ends only the program", " F1 MPROBE.COM oF1.KEY",
         "", 0, Ending::terminated, f1, {{0x3D, 2, FaultKind::critical_error, 2}}},
        // DOS 2 offers no fail: the wrapper ends the load itself, the player unloads
        {"critical error while loading on DOS 2", " F1 KEYTEST.COM", "", 128, Ending::terminated, f1,
         {{0x4B00, 1, FaultKind::critical_error, 2}}, 2},
        {"critical error while loading on DOS 2 after options 01h", " OFF KEYTEST.COM", "", 129,
         Ending::terminated, off, {{0x4B00, 1, FaultKind::critical_error, 2}}, 2},
        {"early part overwritten: the program runs and the player unloads", " H KEYTEST.COM", "", 0,
         Ending::terminated, h},
        {"early part overwritten: resident", " H /D", "", 2, Ending::stayed_resident, h},
        {"early part overwritten: a failed close is reported", " H KEYTEST.COM", "Error on disk access.\r\n\r\n",
         128, Ending::terminated, h, {{0x3E, 1, FaultKind::fail, 6}}},
        {"early part overwritten: program not found", " H NOPROG.COM", "File not found:\r\n\"NOPROG.COM\"\r\n\r\n",
         128, Ending::terminated, h},
    };
}

// googletest finds this by argument-dependent lookup, so it has to stay in Row's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

// Holds no state: every row builds its own machine, so no row depends on another having run.
class Startup : public testing::TestWithParam<Row> {};

// Runs one row from load to end, then compares the machine with how it was before the player
// started. The checks after the run are EXPECTs, so one failing row reports its console, ending,
// exit code and leftovers together.
TEST_P(Startup, EndsAsItShould)
{
    const Row& row = GetParam();
    Scenario s;
    s.program = "C:\\MACRO.COM";
    s.tail = row.tail;
    s.files = row.files;
    s.files.push_back(machine::dos_file("MACRO.COM"));
    s.files.push_back(machine::dos_file("KEYTEST.COM"));
    s.files.push_back(machine::dos_file("MPROBE.COM"));
    s.faults = row.faults;
    s.dos_major = row.dos_major;
    s.critical_answer = row.critical_answer;
    machine::Machine m(s);
    // Taken before the player is loaded, as the reference for the vector checks at the end.
    const machine::FarPtr keyboard = m.vector(0x16), brk = m.vector(0x1B);
    ASSERT_EQ(m.start(s.program, s.tail), 0);
    // Read before the run, while MACRO.COM is the only program started; during the run the player
    // may start another one.
    const uint16_t psp = m.last_program_psp();
    machine::Outcome o = m.run();
    EXPECT_EQ(o.console, banner + row.console);
    EXPECT_EQ(o.ending, row.ending) << name(o.ending) << " " << o.crash_reason;
    // DOS 1 has no exit codes, since the calls that pass one came with DOS 2. The 0 in that row is
    // only a placeholder.
    if (row.dos_major >= 2) {
        EXPECT_EQ(o.exit_code, row.exit_code);
    }
    // Holds for both endings: staying resident must not by itself change the Ctrl-Break vector.
    EXPECT_EQ(m.vector(0x1B), brk);
    if (row.ending == Ending::terminated) {
        // nothing of the player stays: vector back, every block of its given back
        EXPECT_EQ(m.vector(0x16), keyboard);
        for (const machine::Block& b : m.memory_chain()) EXPECT_NE(b.owner, psp) << b.segment;
    } else {
        // Only the segment is compared. A .COM program's code shares its segment with the PSP, so
        // this shows that the player owns INT 16h without tying the test to the handler's offset.
        EXPECT_EQ(m.vector(0x16).segment, psp);
    }
}

// googletest allows only letters, digits and underscores in these names, so the index is used and
// the readable text is left to PrintTo.
INSTANTIATE_TEST_SUITE_P(Rows, Startup, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// An aborted load ends the player the ordinary way (4Ch, not DOS's
// critical-error termination), on a DOS with the fail answer and without:
// every block of the memory chain is free again, so neither the player's
// own blocks nor any the load had taken are left behind.
TEST(CriticalErrorWhileLoading, EndsThePlayerWithNothingLeftBehind)
{
    for (uint8_t dos_major : {2, 3}) {
        // The cast makes the trace show a number; a uint8_t would print as a control character.
        SCOPED_TRACE(int(dos_major));
        // A new scenario and machine for each version, so the fault meets the first EXEC call both
        // times.
        Scenario s;
        s.files = {key_file("F1.KEY", f1_dir), machine::dos_file("MACRO.COM"), machine::dos_file("KEYTEST.COM")};
        s.faults = {{0x4B00, 1, FaultKind::critical_error, 2}};
        s.dos_major = dos_major;
        machine::Machine m(s);
        ASSERT_EQ(m.start("C:\\MACRO.COM", " F1 KEYTEST.COM"), 0);
        machine::Outcome o = m.run();
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
        // Type 0 is DOS's normal termination; a critical-error abort would give 2.
        EXPECT_EQ(o.termination_type, 0);
        EXPECT_EQ(o.exit_code, 128);
        EXPECT_EQ(o.critical_errors, 1u);
        // Owner 0 marks a free block. This asks more than the row test, which looks only for the
        // player's own PSP: a block taken for the program being loaded could carry another owner.
        for (const machine::Block& b : o.memory) EXPECT_EQ(b.owner, 0) << b.segment;
        // On DOS 2 the wrapper leaves INT 24h straight for the player's own
        // code, whose next call above 0Ch ends DOS's critical-error state.
        EXPECT_TRUE(o.notes.empty()) << o.notes.front();
    }
}

}  // namespace

namespace {

// Resident, the player keeps its own block at 135 paragraphs (2,160 bytes)
// beside the data block, with or without the enhanced-keyboard switch.
TEST(Resident, KeepsA135ParagraphBlockAndTheDataBlock)
{
    for (const char* tail : {" F1 /D", " F1 /E /D"}) {
        SCOPED_TRACE(tail);
        Scenario s;
        s.files = {key_file("F1.KEY", f1_dir), machine::dos_file("MACRO.COM")};
        machine::Machine m(s);
        ASSERT_EQ(m.start("C:\\MACRO.COM", tail), 0);
        const uint16_t psp = m.last_program_psp();
        machine::Outcome o = m.run();
        // Stops here on a wrong ending, because the paragraph count below has a meaning only for a
        // resident program.
        ASSERT_EQ(o.ending, Ending::stayed_resident);
        EXPECT_EQ(o.resident_paragraphs, 135);
        // Collected in chain order, so the comparison fixes the order as well as the sizes: the
        // player's block, then the data block. An environment block still owned by the player
        // would appear as an extra entry and fail it.
        std::vector<uint16_t> kept;
        for (const machine::Block& b : m.memory_chain())
            if (b.owner == psp) kept.push_back(b.paragraphs);
        // the data file's 15 bytes: one paragraph
        EXPECT_EQ(kept, (std::vector<uint16_t>{135, 1}));
    }
}

}  // namespace

namespace {

// MACRO.COM is 8086 code throughout, with no processor test: on an 8086
// or a 286 it loads and stays resident and its filter plays, as on a 386;
// on DOS 1 its version message still ends it.
TEST(OlderProcessors, LoadAndPlayAsOnA386)
{
    for (const uint16_t processor : {86, 286, 386})
        for (const uint8_t dos : {1, 3}) {
            SCOPED_TRACE(testing::Message() << processor << " on DOS " << int(dos));
            Scenario s;
            s.files = {key_file("F1.KEY", f1_dir), machine::dos_file("MACRO.COM")};
            s.processor = processor;
            s.dos_major = dos;
            // Waits in the keyboard through the whole start-up and is first read by the INT 16h
            // call at the end.
            s.keys = {F1};
            machine::Machine m(s);
            ASSERT_EQ(m.start("C:\\MACRO.COM", " F1 /D"), 0);
            const machine::Outcome o = m.run();
            if (dos == 1) {
                EXPECT_EQ(o.console, banner + "Invalid DOS Version.\r\n\r\n");
                EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
                // On DOS 1 no filter was left behind, so there is nothing to call.
                continue;
            }
            EXPECT_EQ(o.console, banner);
            EXPECT_EQ(o.ending, Ending::stayed_resident) << name(o.ending) << " " << o.crash_reason;
            EXPECT_EQ(o.exit_code, 2);
            machine::Registers in;
            // The filter runs on its caller's stack, so the call must bring one: 8000:FFF0 is
            // linear 8FFF0h, below the 640 KB limit.
            in.esp = 0xFFF0;
            in.ss = 0x8000;
            // AH = 0 asks for the next key, waiting if there is none.
            in.eax = 0;
            // The waiting F1 is 0x3B00; getting 0x2064, the first key of its macro, proves that
            // the filter replaced it. Only AX is compared, as the INT 16h answer is 16 bits wide.
            EXPECT_EQ(uint16_t(m.interrupt(0x16, in).eax), 0x2064);
        }
}

}  // namespace
