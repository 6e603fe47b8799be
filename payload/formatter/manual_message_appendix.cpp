// Appendix A from the two programs' message tables: a message printed by both
// programs in the same words is listed once, in the first group; each entry
// carries the cause and remedy that the markup gives for its first line.
#include <algorithm>
#include <set>
#include <stdexcept>
#include "payload/formatter/manual_appendices.hpp"
#include "payload/formatter/manual_program_messages.hpp"

namespace keyquill::manual {
namespace {

// Turns one message into three blocks: its display text, the cause and the remedy. Only the first
// line is the lookup key, so messages that differ further down share one explanation. A message
// without an explanation stops the build of the appendix.
void add_entry(std::vector<Block>& blocks, const ProgramMessage& message, Explanations& explanations)
{
    // front() needs at least one line; message_blocks rejects empty messages before they get here.
    auto found = explanations.find(message.lines.front());
    if (found == explanations.end())
        throw std::runtime_error("no cause and remedy for the message \"" + message.lines.front() + "\"");
    // Marking the entry in the caller's map lets an explanation that no message took be told apart
    // afterwards.
    found->second.used = true;
    Block text = make_block(BlockKind::verbatim);
    text.indent = 4;
    text.lines = message.display;
    // The display is tied to the cause and the cause to the remedy; the remedy is left untied, so
    // a page can break between entries but not inside one.
    text.keep_with_next = true;
    blocks.push_back(text);
    Block cause = make_block(BlockKind::item);
    cause.label = "Cause:";
    cause.hang = 8;
    cause.text = found->second.cause;
    cause.keep_with_next = true;
    cause.tight = true;
    blocks.push_back(cause);
    Block remedy = make_block(BlockKind::item);
    remedy.label = "Remedy:";
    remedy.hang = 8;
    remedy.text = found->second.remedy;
    remedy.tight = true;
    blocks.push_back(remedy);
}

// Compares the messages' own lines, not the display, so a file name shown by one program alone
// does not make two messages differ.
bool same_words(const ProgramMessage& a, const ProgramMessage& b) { return a.lines == b.lines; }

void sort_by_text(std::vector<ProgramMessage>& messages)
{
    // Vectors compare line by line: equal first lines are decided by the second, and a message
    // that is the beginning of another comes first.
    std::sort(messages.begin(), messages.end(),
              [](const ProgramMessage& a, const ProgramMessage& b) { return a.lines < b.lines; });
}

void add_group(std::vector<Block>& blocks, const std::string& title,
               std::vector<ProgramMessage> messages, Explanations& explanations)
{
    Block heading = make_block(BlockKind::subsection);
    heading.text = title;
    heading.keep_with_next = true;
    blocks.push_back(heading);
    sort_by_text(messages);
    for (const ProgramMessage& message : messages) add_entry(blocks, message, explanations);
}

}  // namespace

std::vector<Block> message_blocks(const std::vector<ProgramMessage>& compiler,
                                  const std::vector<ProgramMessage>& player, Explanations& explanations)
{
    std::vector<ProgramMessage> both, player_only, compiler_only;
    for (const ProgramMessage& message : player) {
        if (message.lines.empty()) throw std::runtime_error("a player message without text");
        // With player messages A, B and compiler messages B, C, B goes to both, A to player_only
        // and C to compiler_only. The shared entry is the player's copy, so its display is the one
        // printed.
        bool shared = std::any_of(compiler.begin(), compiler.end(),
                                  [&](const ProgramMessage& other) { return same_words(message, other); });
        (shared ? both : player_only).push_back(message);
    }
    for (const ProgramMessage& message : compiler) {
        if (message.lines.empty()) throw std::runtime_error("a compiler message without text");
        bool shared = std::any_of(player.begin(), player.end(),
                                  [&](const ProgramMessage& other) { return same_words(message, other); });
        // Shared messages already went into both in the first loop.
        if (!shared) compiler_only.push_back(message);
    }
    std::vector<Block> blocks;
    add_group(blocks, "Errors common to BOTH MACRO.COM and COMPILER.COM", both, explanations);
    add_group(blocks, "Errors common ONLY to MACRO.COM", player_only, explanations);
    add_group(blocks, "Errors common ONLY to COMPILER.COM", compiler_only, explanations);
    return blocks;
}

}  // namespace keyquill::manual
