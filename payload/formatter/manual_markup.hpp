// Reads the manual's markup into a Document.
//
// The markup is line based. A line starting with "." is a command; "%"
// starts a comment line; other lines are text, and an empty line ends a
// paragraph or an item.
//   .title / .subtitle / .author / .notice / .running  TEXT   title block
//   .section TITLE           main section or appendix (new page, contents)
//   .subsection TITLE        second-level title (contents)
//   - TEXT                   list item; following text lines continue it
//   .item LABEL [HANG]       labelled item; text follows on the next lines
//   .keep                    the block before goes on the page of the next
//   .verbatim [INDENT] ... .end      lines kept as written
//   .table [INDENT] ... .rows ... .end   header lines, then rows
//   .sample NAME MACROS ... .end     a source file; compiled by the tests
//   .compile NAME            what the compiler prints for sample NAME
//   .explain MESSAGE ... .remedy ... .end   cause and remedy of a message
//   .generate NAME           blocks built from the programs' own tables
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include "payload/formatter/manual_document.hpp"

namespace keyquill::manual {

struct MarkupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Explanation {
    std::string cause;
    std::string remedy;
    bool used = false;
};
// Keyed by the message's first printed line.
using Explanations = std::map<std::string, Explanation>;

using Generator = std::function<std::vector<Block>(Explanations&)>;
using Generators = std::map<std::string, Generator>;

class MarkupReader {
public:
    explicit MarkupReader(Generators generators) : generators_(std::move(generators)) {}

    // Adds one markup file's text; where names the file in error messages.
    void read(const std::string& text, const std::string& where);

    // The document; fails when an explanation names no message.
    Document finish();

private:
    Generators generators_;
    Document document_;
    Explanations explanations_;
};

}  // namespace keyquill::manual
