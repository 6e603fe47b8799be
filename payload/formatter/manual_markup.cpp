/*
 * Reads the manual's markup line by line and builds a document of sections and blocks. Plain lines
 * fill paragraphs and items, while lines that start with a dot are commands, some of which take in
 * the lines after them up to an end mark. The reader keeps the document, samples and explanations
 * between calls of read, so files have to be read in manual order and a command can use what
 * earlier ones defined. finish comes last and checks the whole.
 */
#include "payload/formatter/manual_markup.hpp"

#include <sstream>

namespace keyquill::manual {
namespace {

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // Files with CR LF and with bare LF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string rest_after(const std::string& line, const std::string& command)
{
    std::string rest = line.substr(command.size());
    size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

// The prefix must be a whole word: "- text" and a lone "-" match, "-5" does not and stays ordinary
// text.
bool starts_with(const std::string& line, const std::string& prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0 &&
           (line.size() == prefix.size() || line[prefix.size()] == ' ');
}

void append_word_text(std::string& text, const std::string& more)
{
    if (!text.empty()) text += ' ';
    text += more;
}

}  // namespace

// Parses one file into the shared document. Text may continue the last section of the file before,
// but not its last paragraph, because open is local to this call.
void MarkupReader::read(const std::string& text, const std::string& where)
{
    std::vector<std::string> lines = split_lines(text);
    // An index and not a pointer, since adding blocks can move the vector's elements. It is -1
    // when no block accepts more text.
    long open = -1;  // index of the paragraph or item that text lines extend
    size_t i = 0;
    // Always throws, so code after a failed check can rely on what was checked. The line reported
    // is the one i stands on, which after a literal block is its end mark.
    auto fail = [&](const std::string& what) {
        throw MarkupError(where + ":" + std::to_string(i + 1) + ": " + what);
    };
    auto section = [&]() -> Section& {
        if (document_.sections.empty()) fail("text before the first .section");
        return document_.sections.back();
    };
    // Lines up to ".end" (or one of the stop words), kept as written.
    auto literal_lines = [&](std::initializer_list<const char*> stops, std::string* stopped) {
        std::vector<std::string> kept;
        // Moves the outer loop's index. It is left on the stop line, which the outer loop then
        // steps over, so these lines are never taken for commands or filled text.
        for (++i; i < lines.size(); ++i) {
            for (const char* stop : stops)
                if (lines[i] == stop) {
                    if (stopped) *stopped = stop;
                    return kept;
                }
            kept.push_back(lines[i]);
        }
        fail("missing .end");
        return kept;
    };
    // An absent argument takes the fallback; a word that is no number is an error.
    auto number = [&](const std::string& word, int fallback) {
        if (word.empty()) return fallback;
        try {
            return std::stoi(word);
        } catch (const std::exception&) {
            fail("not a number: " + word);
        }
        return fallback;
    };

    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7E) fail("only printable ASCII belongs in the manual");
        // Skipped without touching open, so a paragraph continues across such a line, whereas an
        // empty line ends it.
        if (!line.empty() && line[0] == '%') continue;
        if (line.empty()) {
            open = -1;
            continue;
        }
        if (line[0] != '.') {
            if (starts_with(line, "-")) {
                Block item = make_block(BlockKind::item);
                item.label = "-";
                item.hang = 2;
                item.text = rest_after(line, "-");
                section().blocks.push_back(item);
                open = long(section().blocks.size()) - 1;
            } else if (open >= 0) {
                append_word_text(section().blocks[size_t(open)].text, line);
            } else {
                Block paragraph = make_block(BlockKind::paragraph);
                paragraph.text = line;
                section().blocks.push_back(paragraph);
                open = long(section().blocks.size()) - 1;
            }
            continue;
        }
        // A command ends the open paragraph or item. Only .item sets open again, so that its text
        // can follow on the next lines.
        open = -1;
        std::istringstream words(line);
        std::string command, first, second;
        words >> command >> first >> second;
        if (command == ".title") document_.title = rest_after(line, command);
        else if (command == ".subtitle") document_.subtitle = rest_after(line, command);
        else if (command == ".author") document_.author = rest_after(line, command);
        else if (command == ".notice") document_.notice = rest_after(line, command);
        else if (command == ".running") document_.running_notice = rest_after(line, command);
        else if (command == ".section") {
            document_.sections.push_back(Section{rest_after(line, command), {}});
        } else if (command == ".subsection") {
            Block title = make_block(BlockKind::subsection);
            title.text = rest_after(line, command);
            // Keeps the title on the page where the text after it begins.
            title.keep_with_next = true;
            section().blocks.push_back(title);
        } else if (command == ".keep") {
            if (section().blocks.empty()) fail(".keep before any block");
            section().blocks.back().keep_with_next = true;
        } else if (command == ".item") {
            Block item = make_block(BlockKind::item);
            item.label = first;
            // ".item Cause: 9" puts the text 9 columns after the label's start; without the number
            // it is 6 + 1 = 7.
            item.hang = number(second, int(first.size()) + 1);
            section().blocks.push_back(item);
            open = long(section().blocks.size()) - 1;
        } else if (command == ".verbatim") {
            Block verbatim = make_block(BlockKind::verbatim);
            verbatim.indent = number(first, 4);
            verbatim.lines = literal_lines({".end"}, nullptr);
            section().blocks.push_back(verbatim);
        } else if (command == ".table") {
            Block table = make_block(BlockKind::table);
            table.indent = number(first, 0);
            // The first call stops on ".rows" and the second goes on from there, so the order of
            // these two lines matters.
            table.header = literal_lines({".rows"}, nullptr);
            table.lines = literal_lines({".end"}, nullptr);
            section().blocks.push_back(table);
        } else if (command == ".sample") {
            if (first.empty() || second.empty()) fail(".sample needs a name and a macro count");
            // The braces evaluate from left to right, so the lines are taken in before the macro
            // count is converted.
            Sample sample{first, literal_lines({".end"}, nullptr), number(second, 0)};
            for (const Sample& known : document_.samples)
                if (known.name == sample.name) fail("sample " + sample.name + " shown twice");
            Block verbatim = make_block(BlockKind::verbatim);
            verbatim.indent = 4;
            // The manual shows the very lines that are stored as the sample, so the two cannot
            // differ.
            verbatim.lines = sample.lines;
            section().blocks.push_back(verbatim);
            document_.samples.push_back(sample);
        } else if (command == ".compile") {
            const Sample* sample = nullptr;
            // The pointer leads into document_.samples and holds because this branch adds no
            // sample.
            for (const Sample& known : document_.samples)
                if (known.name == first) sample = &known;
            if (!sample) fail(".compile of a sample not shown before: " + first);
            // The command the samples test runs: both names, default extensions.
            std::string base = sample->name.substr(0, sample->name.find('.'));
            // The base ends at the first dot: "HELLO.SRC" gives "HELLO" and passes, while
            // "A.B.SRC" gives "A" and is refused.
            if (sample->name != base + ".SRC") fail(".compile needs a sample named NAME.SRC");
            Block run = make_block(BlockKind::verbatim);
            run.indent = 4;
            // The counts come from the stored sample: one shown with 10 lines reports 11 source
            // lines, and the macro number is the one given with .sample.
            run.lines = {"C>COMPILER " + base + " " + base,
                         "   (the compiler's banner)",
                         "Compiling... please wait.",
                         "",
                         std::to_string(sample->source_lines()) + " source line(s) read.",
                         std::to_string(sample->macros) + " macro(s) defined.",
                         "",
                         "Compile complete. Exiting to DOS."};
            section().blocks.push_back(run);
        } else if (command == ".explain") {
            std::string message = rest_after(line, command);
            std::string stopped;
            std::vector<std::string> cause = literal_lines({".remedy"}, &stopped);
            std::vector<std::string> remedy = literal_lines({".end"}, &stopped);
            Explanation explanation;
            // Line breaks in the source are dropped here; the lines are joined by single blanks.
            for (const std::string& l : cause) append_word_text(explanation.cause, l);
            for (const std::string& l : remedy) append_word_text(explanation.remedy, l);
            // emplace keeps the first explanation and reports false for a second one under the
            // same message.
            if (!explanations_.emplace(message, explanation).second)
                fail("message explained twice: " + message);
        } else if (command == ".generate") {
            auto generator = generators_.find(first);
            if (generator == generators_.end()) fail("no generator named " + first);
            std::vector<Block> blocks;
            try {
                // The generator sees just the explanations read so far, so .explain has to come
                // before the .generate that uses it.
                blocks = generator->second(explanations_);
            } catch (const std::exception& e) {
                // Rethrows the generator's error with the file and line of the command.
                fail(".generate " + first + ": " + e.what());
            }
            for (Block& block : blocks) section().blocks.push_back(block);
        } else {
            fail("unknown command " + command);
        }
    }
}

// Call it after the last read, since the checks concern all files together.
Document MarkupReader::finish()
{
    // An explanation still unused here matched no message, for instance because its wording
    // differs from the program's.
    for (const auto& [message, explanation] : explanations_)
        if (!explanation.used)
            throw MarkupError("explained message that no program prints: " + message);
    if (document_.title.empty() || document_.running_notice.empty())
        throw MarkupError("the title block (.title, .running) is missing");
    return document_;
}

}  // namespace keyquill::manual
