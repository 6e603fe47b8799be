// Macro body text taken in runs: the characters of a body stored straight
// from the read buffer, as text mode and the compile loop would store them
// one by one, while the output store is sure to take every byte at once.
//
// The host compiler takes runs; without them the compile loop takes every
// character on its own, with the same result (COMPILER.COM's assembly has
// a body loop of its own, compiler/com/compile_loop.S).
#pragma once

namespace keyquill::compiler {

struct Compilation;

// Stores what it can of the body from the reader's place on: it stops at a
// "{", at the block's last character, where the output buffer would be
// written or the output limit reached, and never starts inside a TAB's
// blanks. What stops it is left to the compile loop's next character.
void take_body_run(Compilation& c);

}  // namespace keyquill::compiler
