// The manual's generated appendices: the list of expression keys and the
// list of messages, built from the programs' own tables so they cannot drift.
#pragma once
#include "payload/formatter/manual_markup.hpp"
#include "payload/formatter/manual_program_messages.hpp"

namespace keyquill::manual {

// "expression-keys" and "messages"; the player's messages come from the
// list its message table is made from.
Generators appendix_generators();

std::vector<Block> expression_key_blocks();
// Messages printed in the same words by both programs are listed once.
std::vector<Block> message_blocks(const std::vector<ProgramMessage>& compiler,
                                  const std::vector<ProgramMessage>& player, Explanations& explanations);

}  // namespace keyquill::manual
