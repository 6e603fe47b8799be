// The manual's generated appendices: the list of expression keys and the
// list of messages, built from the programs' own tables so they cannot drift.
#pragma once
#include "payload/formatter/manual_markup.hpp"
#include "payload/formatter/manual_program_messages.hpp"

namespace keyquill::manual {

// "expression-keys" and "messages"; the player's messages are read from the
// assembly text of its message table, the prologue's from its entry code.
Generators appendix_generators(const std::string& player_message_source, const std::string& prologue_source);

std::vector<Block> expression_key_blocks();
// Messages printed in the same words by both programs are listed once.
std::vector<Block> message_blocks(const std::vector<ProgramMessage>& compiler,
                                  const std::vector<ProgramMessage>& player, Explanations& explanations);

}  // namespace keyquill::manual
