// COMPILER.COM in the emulated PC and the host compiler core agree byte for
// byte on sources that stress how body text and key names are taken (one
// character at a time in COMPILER.COM, in runs on the host): TABs, line
// feeds and dropped bytes at block ends, names split over lines and blocks,
// names of 15 and 16 characters, output-buffer writes, the output limit.
#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>
#include "compiler/compilation.hpp"
#include "machine.hpp"

namespace {

using namespace keyquill::compiler;

struct HostRun {
    std::vector<uint8_t> data;
    std::string printed;  // the reports
    uint16_t line;
    bool failed;
};

const std::string* host_source;
size_t host_at;
HostRun* host_run;

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    size_t n = std::min<size_t>(count, host_source->size() - host_at);
    std::copy_n(host_source->data() + host_at, n, buffer);
    host_at += n;
    return uint16_t(n);
}

uint16_t write_data(const uint8_t* buffer, uint16_t count)
{
    host_run->data.insert(host_run->data.end(), buffer, buffer + count);
    return count;
}

void print_string(const char* text)
{
    while (*text != '$') host_run->printed += *text++;
}

void print_char(char c)
{
    host_run->printed += c;
}

const Seams seams{read_source, write_data, print_string, print_char};

HostRun compile_on_host(const std::string& source)
{
    HostRun run{};
    host_source = &source;
    host_at = 0;
    host_run = &run;
    static Compilation c;
    c = Compilation{};
    start_compilation(c, seams);
    if (prime_reader(c)) compile(c);
    write_data(c.output.buffer, c.output.fill);
    run.line = c.reader.line;
    run.failed = c.diagnostics.failed;
    return run;
}

std::string body_source(const std::string& body)
{
    return "{BREAK}={ON}\r\n{KEY}{F1}{START}" + body + "{STOP}\r\n";
}

// Bytes of every kind, shifted so TABs, line feeds and dropped bytes fall on
// every place of a block, among plain text.
std::string mixed_body(size_t length, int shift)
{
    const std::string kinds = std::string("ab\tcd\r\nef\x01g\x1Ch\x7Fi\xFFj\xE9k ") + "}l\t";
    std::string body(size_t(shift), 'x');
    for (size_t i = 0; body.size() < length; ++i) body += kinds[i % kinds.size()];
    return body;
}

struct AgreementCase {
    const char* name;
    std::string source;
};

class CompilerAgreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(CompilerAgreement, SameDataFileAndReports)
{
    const std::string& source = GetParam().source;
    HostRun host = compile_on_host(source);
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " EX EX";
    s.files = {machine::dos_file("COMPILER.COM"), machine::File{"C:\\EX.SRC", std::vector<uint8_t>(source.begin(), source.end())}};
    machine::Outcome out = machine::run(s);
    ASSERT_EQ(out.ending, machine::Ending::terminated) << name(out.ending);
    const std::string compiling = "Compiling... please wait.\r\n\n";
    size_t at = out.console.find(compiling);
    ASSERT_NE(at, std::string::npos) << out.console;
    EXPECT_EQ(out.console.substr(at + compiling.size(), host.printed.size()), host.printed);
    EXPECT_NE(out.console.find(std::to_string(host.line) + " source line(s) read."), std::string::npos)
        << out.console;
    EXPECT_EQ(out.exit_code, host.failed ? 1 : 0);
    if (!host.failed) {
        ASSERT_NE(out.file("C:\\EX.KEY"), nullptr);
        EXPECT_EQ(out.file("C:\\EX.KEY")->data, host.data);
    }
}

std::vector<AgreementCase> cases()
{
    std::vector<AgreementCase> rows;
    for (int shift : {0, 1, 7, 100, 229, 230, 231, 255})
        rows.push_back({"mixed_shift_", body_source(mixed_body(3000, shift))});
    rows.push_back({"tabs_only_", body_source(std::string(700, '\t'))});
    const std::string key_names = "{ctrl\ta}{Alt\r\nF10}{F 1 0}{abcdefghijklmnopq}{ctrlcursorright}{x_y}";
    for (int shift : {0, 3, 11, 40})
        rows.push_back({"names_shift_", body_source(std::string(size_t(shift), 'n') + [&] {
                            std::string many;
                            while (many.size() < 2000) many += key_names;
                            return many;
                        }())});
    rows.push_back({"keys_between_", body_source(mixed_body(600, 3) + "{ENTER}" + mixed_body(900, 5) + "{F1}z")});
    // 32,767 key words reach the output limit: "Data file now too big."
    rows.push_back({"output_limit_", body_source(std::string(32766, 'a') + "\t")});
    rows.push_back({"output_limit_in_a_tab_", body_source(std::string(32760, 'a') + "\t\t")});
    static std::deque<std::string> names;  // the rows' names, numbered
    for (size_t i = 0; i < rows.size(); ++i) rows[i].name = names.emplace_back(rows[i].name + std::to_string(i)).c_str();
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Bodies, CompilerAgreement, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
