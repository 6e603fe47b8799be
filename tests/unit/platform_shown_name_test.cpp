// Names in messages: printed as given, unless a byte could forge a line or
// drive the terminal; then quoted as the shell would read them back.
#include <gtest/gtest.h>
#include <string>
#include "host/shown_name.hpp"

namespace {

using sys::host::name_with_marks;
using sys::host::quoted_word;
using sys::host::shown_name;

struct NameCase {
    std::string name, shown, marked;
};

TEST(ShownNames, ControlCharactersAreEscapedAndTheRestStaysAsGiven)
{
    const NameCase cases[] = {
        {"PLAIN.KEY", "PLAIN.KEY", "PLAIN.KEY"},
        {"with blank's.KEY", "with blank's.KEY", "with blank's.KEY"},
        {"caf\xC3\xA9.KEY", "caf\xC3\xA9.KEY", "caf\xC3\xA9.KEY"},  // UTF-8 prints as itself
        {"a\nb", "'a'$'\\n''b'", "a?b"},
        {"\x1b[31m", "$'\\033''[31m'", "?[31m"},
        {"tab\tend\r", "'tab'$'\\t''end'$'\\r'", "tab?end?"},
        {"it's\n", "'it'\\''s'$'\\n'", "it's?"},
        {"del\x7F", "'del'$'\\177'", "del?"},
        {"csi\xC2\x9B" "2J", "'csi'$'\\302\\233''2J'", "csi??2J"},  // a C1 control in UTF-8
        {"bad\xFF", "'bad'$'\\377'", "bad?"},                        // no UTF-8
        {"cut\xE2\x82", "'cut'$'\\342\\202'", "cut??"},              // a sequence cut short
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
        EXPECT_EQ(name_with_marks(c.name), c.marked) << c.name;
        EXPECT_EQ(name_with_marks(c.name).size(), c.name.size()) << c.name;
    }
}

TEST(ShownNames, AWordIsQuotedOnceEitherWay)
{
    EXPECT_EQ(quoted_word("-x"), "'-x'");
    EXPECT_EQ(quoted_word("-x\n"), "'-x'$'\\n'");
}

}  // namespace
