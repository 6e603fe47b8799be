// The keyboard filter core against request streams: each row types keys,
// makes requests and lists what the caller gets back.
#include <deque>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "tests/support/data_file_bytes.hpp"
#include "tests/support/stored_keys.hpp"
#include "player/model/keyboard_filter.hpp"
#include "tests/support/test_names.hpp"

namespace {

constexpr FarAddress original_break{0x0BAD, 0xF000};
constexpr FarAddress our_break{0x0123, 0x4567};

// The machine the core runs on: the data block, the 1Bh vector, the
// interrupt flag, and an optional Ctrl-Break striking at the n-th step.
struct Fake {
    static inline ResidentState state_record;
    static inline std::vector<uint8_t> block;
    static inline FarAddress vector_1b;
    static inline bool interrupts = true;
    static inline long steps = 0, break_at = -1;
    static inline int restores = 0, breaks_passed_on = 0;

    static void reset(const std::vector<uint8_t>& file, uint8_t extra_options = 0)
    {
        state_record = {};
        state_record.options = uint8_t(file.at(0) | extra_options);
        // as start-up loads it: length word, then file bytes 1 on, in ceil(size/16) paragraphs
        const size_t size = file.size();
        block.assign((size + 15) / 16 * 16, 0xEE);
        block[0] = uint8_t(size - 3);
        block[1] = uint8_t((size - 3) >> 8);
        for (size_t i = 1; i < size; ++i) block[i + 1] = file[i];
        vector_1b = original_break;
        interrupts = true;
        steps = 0;
        break_at = -1;
        restores = breaks_passed_on = 0;
    }
    static void step()
    {
        if (++steps == break_at && interrupts) ctrl_break();
    }
    // What the keyboard interrupt does on Ctrl-Break: whoever the vector names.
    static void ctrl_break()
    {
        if (vector_1b == our_break) {
            state_record.state_flags &= uint8_t(~FLAG_PLAYING);
            vector_1b = state_record.previous_break;
            ++restores;
        } else {
            ++breaks_passed_on;
        }
    }

    static ResidentState& state()
    {
        step();
        return state_record;
    }
    static uint16_t word(uint16_t position)
    {
        step();
        const uint16_t length = uint16_t(block[0] | block[1] << 8);
        // only the head and the declaration region are ever read
        if (position != 0 && position != 2 && (position < 4 || position + 2u > 4u + length))
            ADD_FAILURE() << "read at " << position << " outside the region of " << length << " bytes";
        return uint16_t(block.at(position) | block.at(position + 1) << 8);
    }
    static FarAddress break_vector()
    {
        EXPECT_FALSE(interrupts) << "1Bh read with interrupts enabled";
        return vector_1b;
    }
    static void set_break_vector(FarAddress to)
    {
        EXPECT_FALSE(interrupts) << "1Bh written with interrupts enabled";
        vector_1b = to;
    }
    static FarAddress break_handler() { return our_break; }
    static void interrupts_off() { interrupts = false; }
    static void interrupts_on()
    {
        interrupts = true;
        step();
    }
    static void set_flags(uint8_t bits) { step(), state_record.state_flags |= bits; }
    static void clear_flags(uint8_t bits) { step(), state_record.state_flags &= uint8_t(~bits); }
    static void toggle_flags(uint8_t bits) { step(), state_record.state_flags ^= bits; }
};

using Filter = filter::KeyboardFilter<Fake>;

// The previous keyboard handler over a queue of typed keys, and the
// caller's view of each request: "R2064" a read answered, "C1769" a check
// answered with ZF clear, "P01" a request passed through, "W" a read left
// waiting because no key is typed.
struct Session {
    std::deque<uint16_t> typed;

    std::string serve(uint8_t function)
    {
        filter::Outcome o = Filter::request(uint16_t(function << 8 | 0x5A));
        // with the enhanced-keyboard switch a 10h request reads with 10h
        const uint8_t read_with = function == 0x10 && Fake::state_record.enhanced ? 0x10 : 0;
        while (filter::action_of(o) == ACTION_READ_KEY) {
            EXPECT_EQ(filter::word_of(o), read_with) << "reads through the previous handler use function 0";
            if (typed.empty()) return "W";
            const uint16_t key = typed.front();
            typed.pop_front();
            o = Filter::key_arrived(key);
        }
        char text[8];
        switch (filter::action_of(o)) {
        case ACTION_ANSWER_READ: snprintf(text, sizeof text, "R%04X", filter::word_of(o)); break;
        case ACTION_ANSWER_CHECK: snprintf(text, sizeof text, "C%04X", filter::word_of(o)); break;
        default: snprintf(text, sizeof text, "P%02X", function); break;
        }
        return text;
    }
};

using test_support::data_file;

constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, ALT_F10 = 0x7100, X = 0x2D78, Y = 0x1579, A = 0x1E61,
                   CTRL_A = 0x1E01, ENTER = 0x1C0D;

// F1 plays x, y; F2 plays F1 and the toggle key as plain keys; Alt-F10 toggles.
const std::vector<uint8_t> xy_file = data_file(0, ALT_F10, {{F1, X, Y}, {F2, F1, ALT_F10}});

struct Row {
    const char* name;
    std::vector<uint16_t> typed;
    std::vector<uint8_t> requests;
    std::vector<std::string> answers;
};

class FilterRows : public testing::TestWithParam<Row> {};

TEST_P(FilterRows, AnswersEachRequest)
{
    const Row& row = GetParam();
    Fake::reset(xy_file);
    Session session{{row.typed.begin(), row.typed.end()}};
    std::vector<std::string> got;
    for (uint8_t f : row.requests) got.push_back(session.serve(f));
    EXPECT_EQ(got, row.answers) << row.name;
    EXPECT_EQ(Fake::state_record.state_flags & ~(FLAG_PLAYING | FLAG_MACROS_OFF), 0) << row.name;
}

INSTANTIATE_TEST_SUITE_P(StateTable, FilterRows, testing::Values(
    Row{"ordinary key", {A}, {0}, {"R1E61"}},
    Row{"macro plays one word per read, then a real key", {F1, A}, {0, 0, 0, 0},
        {"R2D78", "R1579", "R1E61", "W"}},
    Row{"check then read", {F1, A}, {0, 1, 1, 0, 0}, {"R2D78", "C1579", "C1579", "R1579", "R1E61"}},
    Row{"a check that meets the end passes the check on", {F1, A}, {0, 0, 1, 0}, {"R2D78", "R1579", "P01", "R1E61"}},
    Row{"toggle is consumed; off delivers the macro key itself", {ALT_F10, F1}, {0}, {"R3B00"}},
    Row{"toggle twice changes nothing", {ALT_F10, ALT_F10, F1}, {0}, {"R2D78"}},
    Row{"off, then on again, plays", {ALT_F10, F1, ALT_F10, F1}, {0, 0}, {"R3B00", "R2D78"}},
    Row{"toggle alone leaves the read waiting", {ALT_F10}, {0}, {"W"}},
    Row{"macro words are plain keys: F1 and the toggle inside F2", {F2, A}, {0, 0, 0}, {"R3B00", "R7100", "R1E61"}},
    Row{"a macro key typed during playback waits its turn", {F1, F1}, {0, 0, 0, 0}, {"R2D78", "R1579", "R2D78", "R1579"}},
    Row{"an undeclared control key is delivered", {CTRL_A}, {0}, {"R1E01"}},
    Row{"check while no macro plays is passed on", {F1}, {1, 0}, {"P01", "R2D78"}},
    Row{"functions 2, 10h, 11h, 5 pass in ready", {F1}, {2, 0x10, 0x11, 5}, {"P02", "P10", "P11", "P05"}},
    Row{"functions 2, 10h, 11h pass during playback, macro untouched", {F1}, {0, 2, 0x10, 0x11, 0},
        {"R2D78", "P02", "P10", "P11", "R1579"}},
    Row{"functions 2, 10h, 11h pass in off", {ALT_F10, A}, {0, 2, 0x10, 0x11}, {"R1E61", "P02", "P10", "P11"}},
    Row{"a key word of 0 is returned", {0x0000}, {0}, {"R0000"}}),
    [](const auto& info) { return test_support::row_name(info.param.name); });

// With the enhanced-keyboard switch: 10h and 11h are served as 0 and 1;
// a grey key (E0h ASCII byte from 10h) or the keypad's Enter (scan code
// E0h) is looked up as function 0 would return it yet delivered as read.
// UP, Enter and Ctrl-Enter are macro keys, xy_file's too.
constexpr uint16_t UP = 0x4800, GREY_UP = 0x48E0, GREY_DOWN = 0x50E0, CHAR_E0 = 0x00E0, KEYPAD_ENTER = 0xE00D,
                   KEYPAD_CTRL_ENTER = 0xE00A, KEYPAD_SLASH = 0xE02F;
const std::vector<uint8_t> enhanced_file =
    data_file(0, ALT_F10, {{F1, X, Y}, {UP, A}, {0x1C0D, Y}, {0x1C0A, X}});

class EnhancedRows : public testing::TestWithParam<Row> {};

TEST_P(EnhancedRows, AnswersEachRequest)
{
    const Row& row = GetParam();
    Fake::reset(enhanced_file);
    Fake::state_record.enhanced = ENHANCED_FUNCTIONS;
    Session session{{row.typed.begin(), row.typed.end()}};
    std::vector<std::string> got;
    for (uint8_t f : row.requests) got.push_back(session.serve(f));
    EXPECT_EQ(got, row.answers) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Switch, EnhancedRows, testing::Values(
    Row{"10h reads play macros", {F1, A}, {0x10, 0x10, 0x10}, {"R2D78", "R1579", "R1E61"}},
    Row{"11h checks from the macro, 10h reads on", {F1, A}, {0x10, 0x11, 0x11, 0x10, 0x10},
        {"R2D78", "C1579", "C1579", "R1579", "R1E61"}},
    Row{"an 11h check that meets the end passes 11h on", {F1}, {0x10, 0x10, 0x11}, {"R2D78", "R1579", "P11"}},
    Row{"11h passes while no macro plays", {F1}, {0x11, 0x10}, {"P11", "R2D78"}},
    Row{"0 and 1 mix with 10h and 11h in one macro", {F1}, {0x10, 0x01, 0x00}, {"R2D78", "C1579", "R1579"}},
    Row{"toggle through 10h: consumed, off, on again", {ALT_F10, F1, ALT_F10, F1}, {0x10, 0x10},
        {"R3B00", "R2D78"}},
    Row{"grey Up is looked up as Up and plays", {GREY_UP}, {0x10}, {"R1E61"}},
    Row{"grey Down starts nothing and goes back as read", {GREY_DOWN}, {0x10}, {"R50E0"}},
    Row{"the character E0h is ordinary typing", {CHAR_E0}, {0x10}, {"R00E0"}},
    Row{"grey Up while off is delivered as read", {ALT_F10, GREY_UP}, {0x10}, {"R48E0"}},
    Row{"function 0 looks nothing up for an E0h byte", {GREY_UP}, {0x00}, {"R48E0"}},
    Row{"the keypad's Enter is looked up as Enter and plays", {KEYPAD_ENTER}, {0x10}, {"R1579"}},
    Row{"the keypad's Ctrl-Enter is looked up as Ctrl-Enter and plays", {KEYPAD_CTRL_ENTER}, {0x10}, {"R2D78"}},
    Row{"the keypad's slash is ordinary typing", {KEYPAD_SLASH}, {0x10}, {"RE02F"}},
    Row{"the keypad's Enter while off is delivered as read", {ALT_F10, KEYPAD_ENTER}, {0x10}, {"RE00D"}},
    Row{"function 0 looks nothing up for an E0h scan code", {KEYPAD_ENTER}, {0x00}, {"RE00D"}},
    Row{"12h and 2 still pass", {F1}, {0x12, 0x02, 0x10, 0x12}, {"P12", "P02", "R2D78", "P12"}}),
    [](const auto& info) { return test_support::row_name(info.param.name); });

// The remembered function keeps 10h: a read that ends the macro reads the
// next key with 10h, and a grey key there is looked up again.
TEST(Filter, EnhancedReadEndingAMacroReadsWith10h)
{
    Fake::reset(enhanced_file);
    Fake::state_record.enhanced = ENHANCED_FUNCTIONS;
    Session s{{F1, GREY_UP}};
    EXPECT_EQ(s.serve(0x10), "R2D78");
    EXPECT_EQ(Fake::state_record.remembered_function, 0x10);
    EXPECT_EQ(s.serve(0x10), "R1579");
    EXPECT_EQ(s.serve(0x10), "R1E61");  // end of F1, then grey Up plays UP's macro
}

TEST(Filter, KeysOfAsciiIcOrMoreAreNeverLookedUp)
{
    // a declaration for the plain key a and for Enter: both reach the program as typed
    Fake::reset(data_file(0, 0xFFFF, {{A, X}, {0x1C1C, X}, {ENTER, X}}));
    Session s{{A, 0x1C1C, ENTER}};
    EXPECT_EQ(s.serve(0), "R1E61");
    EXPECT_EQ(s.serve(0), "R1C1C");
    EXPECT_EQ(s.serve(0), "R2D78");  // Enter's ASCII is 0Dh: looked up
}

TEST(Filter, FirstOfTwoDeclarationsForOneKeyPlays)
{
    Fake::reset(data_file(0, 0xFFFF, {{F1, X}, {F1, Y}}));
    Session s{{F1}};
    EXPECT_EQ(s.serve(0), "R2D78");
}

TEST(Filter, KeyThatIsBothToggleAndMacroOnlyToggles)
{
    Fake::reset(data_file(0, F1, {{F1, X}}));
    Session s{{F1, A}};
    EXPECT_EQ(s.serve(0), "R1E61");
    EXPECT_EQ(Fake::state_record.state_flags, FLAG_MACROS_OFF);
}

TEST(Filter, EmptyMacroConsumesItsKey)
{
    Fake::reset(data_file(0, 0xFFFF, {{F1}, {F2, X}}));
    Session s{{F1, A, F2, A}};
    EXPECT_EQ(s.serve(0), "R1E61");
    EXPECT_EQ(s.serve(0), "R2D78");
    EXPECT_EQ(s.serve(0), "R1E61");
    EXPECT_EQ(Fake::vector_1b, original_break);
}

TEST(Filter, ThreeByteFileHasNoMacrosButItsToggle)
{
    Fake::reset(data_file(0, ALT_F10, {}));
    ASSERT_EQ(Fake::block.size(), 16u);
    Session s{{F1, ALT_F10, CTRL_A}};
    EXPECT_EQ(s.serve(0), "R3B00");
    EXPECT_EQ(s.serve(0), "R1E01");
    EXPECT_EQ(Fake::state_record.state_flags, FLAG_MACROS_OFF);
}

TEST(Filter, RegionWithoutTerminatorsEndsPlaybackAtItsEnd)
{
    // F1 x y with no 0 word: the lookup and the playback stop at the region's end
    std::vector<uint8_t> file = data_file(0, 0xFFFF, {{F1, X, Y}});
    file.resize(file.size() - 2);
    Fake::reset(file);
    Session s{{F2, F1, A}};
    EXPECT_EQ(s.serve(0), "R3C00");
    EXPECT_EQ(s.serve(0), "R2D78");
    EXPECT_EQ(s.serve(1), "C1579");
    EXPECT_EQ(s.serve(0), "R1579");
    EXPECT_EQ(s.serve(1), "P01");
    EXPECT_EQ(s.serve(0), "R1E61");
    EXPECT_EQ(Fake::vector_1b, original_break);
}

TEST(Filter, UnterminatedDeclarationStopsTheLookup)
{
    // the second declaration's key lies behind an unterminated first one
    std::vector<uint8_t> file = data_file(0, 0xFFFF, {{F2, X, Y, Y, Y}});
    file.resize(file.size() - 2);
    Fake::reset(file);
    Session s{{F1}};
    EXPECT_EQ(s.serve(0), "R3B00");
}

TEST(Filter, BreakVectorSavedAndReplacedPerMacroWithBreakOn)
{
    Fake::reset(xy_file);
    Session s{{F1, A}};
    s.serve(0);
    EXPECT_EQ(Fake::vector_1b, our_break);
    EXPECT_EQ(Fake::state_record.previous_break, original_break);
    s.serve(0);
    s.serve(0);
    EXPECT_EQ(Fake::vector_1b, original_break);
}

TEST(Filter, BreakVectorSavedButLeftAloneWithBreakOff)
{
    Fake::reset(data_file(1, ALT_F10, {{F1, X}}));
    Fake::state_record.previous_break = {};
    Session s{{F1, A}};
    s.serve(0);
    EXPECT_EQ(Fake::vector_1b, original_break);
    EXPECT_EQ(Fake::state_record.previous_break, original_break);
    EXPECT_EQ(s.serve(0), "R1E61");
}

TEST(Filter, EndOfMacroLeavesAVectorTakenOverSinceItsStart)
{
    Fake::reset(xy_file);
    Session s{{F1, A}};
    s.serve(0);
    const FarAddress other{0x1111, 0x2222};
    Fake::vector_1b = other;
    s.serve(0);
    s.serve(0);
    EXPECT_EQ(Fake::vector_1b, other);
}

TEST(Filter, DetachedFilterPassesEverythingThrough)
{
    Fake::reset(xy_file);
    Fake::state_record.state_flags = FLAG_DETACHED;
    Session s{{F1}};
    EXPECT_EQ(s.serve(0), "P00");
    EXPECT_EQ(s.serve(1), "P01");
}

// After a Ctrl-Break stopped a macro the next request first checks through
// the previous handler; only the BIOS's 0000h word waiting is read and
// dropped, and then the request is served as it came.
TEST(Filter, ABreaksWordIsCheckedForThenTheRequestIsServed)
{
    struct Case {
        uint8_t function;
        bool waiting;
        uint16_t key;
        bool dropped;
        filter::Outcome then;
    } cases[] = {
        {0x00, true, 0x0000, true, filter::outcome(ACTION_READ_KEY, 0x00)},
        {0x01, true, 0x0000, true, filter::pass_through},
        {0x00, true, A, false, filter::outcome(ACTION_READ_KEY, 0x00)},
        {0x00, false, 0x0000, false, filter::outcome(ACTION_READ_KEY, 0x00)},
        {0x02, true, 0x0000, true, filter::pass_through},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << int(c.function) << " key " << c.key << " waiting " << c.waiting);
        Fake::reset(xy_file);
        Fake::state_record.state_flags = FLAG_BREAK_WORD;
        EXPECT_EQ(Filter::request(uint16_t(c.function << 8 | 0x5A)), filter::outcome(ACTION_CHECK_KEY, 0x01));
        filter::Outcome o = Filter::break_word_checked(c.waiting, c.key);
        if (c.dropped) {
            EXPECT_EQ(o, filter::outcome(ACTION_DROP_KEY, 0x00));
            o = Filter::break_word_dropped();
        }
        EXPECT_EQ(o, c.then);
        EXPECT_EQ(Fake::state_record.state_flags, 0);
    }
    // a detached filter has nothing to drop
    Fake::reset(xy_file);
    Fake::state_record.state_flags = FLAG_BREAK_WORD | FLAG_DETACHED;
    EXPECT_EQ(Filter::request(0x0000), filter::pass_through);
}

// Ctrl-Break at every step of a macro's playback (break on): the macro
// stops at once or plays on, the vector ends as it began, and it is put
// back by exactly one of the two paths.
TEST(Filter, CtrlBreakAtEveryStepKeepsTheVector)
{
    Fake::reset(xy_file);
    {
        Session s{{F1, A}};
        for (uint8_t f : {0, 1, 0, 0}) s.serve(f);
    }
    const long total = Fake::steps;
    int stopped = 0, passed_on = 0;
    for (long at = 1; at <= total + 1; ++at) {
        Fake::reset(xy_file);
        Fake::break_at = at;
        Session s{{F1, A}};
        std::vector<std::string> got;
        for (uint8_t f : {0, 1, 0, 0}) got.push_back(s.serve(f));
        // whatever was delivered is a prefix of the macro, then the real key
        std::vector<std::string> full{"R2D78", "C1579", "R1579", "R1E61"};
        if (got != full) {
            EXPECT_EQ(got.back(), "W") << "break at step " << at;
            EXPECT_NE(std::find(got.begin(), got.end(), "R1E61"), got.end()) << "break at step " << at;
        }
        EXPECT_EQ(Fake::vector_1b, original_break) << "break at step " << at;
        EXPECT_LE(Fake::restores, 1) << "break at step " << at;
        EXPECT_EQ(Fake::state_record.state_flags & FLAG_PLAYING, 0) << "break at step " << at;
        stopped += Fake::restores;
        passed_on += Fake::breaks_passed_on;
    }
    EXPECT_GT(stopped, 0) << "no break ever stopped the macro";
    EXPECT_GT(passed_on, 0) << "no break ever went to the previous handler";
}

// Every key word a real BIOS's 10h gives (stored_keys.hpp), read with 10h
// under the switch: looked up in its function-0 form, so a macro on that
// form plays; with nothing declared on it the key goes back as 10h gave
// it. An F0h word, should a BIOS give one, is not looked up at all.
TEST(Filter, EveryKeyWord10hGivesIsLookedUpInItsFunction0Form)
{
    const std::vector<test_support::FormMacro> macros = test_support::form_macros();
    std::vector<std::vector<uint16_t>> declared, near;
    for (const auto& m : macros) {
        declared.push_back({m.form, m.played});
        near.push_back({uint16_t(m.form ^ 1), X});  // the same scan code, another ASCII byte
    }
    for (const auto& k : test_support::stored_keys) {
        SCOPED_TRACE(std::string(k.modifier) + " " + k.key);
        char want[8];
        const uint16_t played = test_support::played_for(macros, k.form);
        snprintf(want, sizeof want, "R%04X", played ? played : k.from_10h);
        Fake::reset(data_file(0, 0xFFFF, declared));
        Fake::state_record.enhanced = ENHANCED_FUNCTIONS;
        Session s{{k.from_10h}};
        EXPECT_EQ(s.serve(0x10), want);
        snprintf(want, sizeof want, "R%04X", k.from_10h);
        Fake::reset(data_file(0, 0xFFFF, near));
        Fake::state_record.enhanced = ENHANCED_FUNCTIONS;
        s.typed = {k.from_10h};
        EXPECT_EQ(s.serve(0x10), want);
        if (uint8_t(k.stored) != 0xF0) continue;
        snprintf(want, sizeof want, "R%04X", k.stored);
        Fake::reset(data_file(0, 0xFFFF, declared));
        Fake::state_record.enhanced = ENHANCED_FUNCTIONS;
        s.typed = {k.stored};
        EXPECT_EQ(s.serve(0x10), want) << "an F0h word is never looked up";
    }
}

// A data file of 65,535 bytes: one macro of 32,764 key words plays whole
// and its last word is the block's very last.
TEST(Filter, LargestFilePlaysToTheBlocksEnd)
{
    std::vector<uint16_t> words(32765, X);
    words[0] = F1;
    words.back() = Y;
    std::vector<uint8_t> file = data_file(0, 0xFFFF, {words});
    ASSERT_EQ(file.size(), 65535u);
    Fake::reset(file);
    ASSERT_EQ(Fake::block.size(), 65536u);
    Session s{{F1, A}};
    std::string last;
    for (int i = 0; i < 32764; ++i) last = s.serve(0);
    EXPECT_EQ(last, "R1579");
    EXPECT_EQ(s.serve(0), "R1E61");
}

}  // namespace
