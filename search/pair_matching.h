// Pair matching: from a bracket or a block keyword at the caret to its
// partner, counting nesting among tokens of the caret token's style.
#pragma once

#include <array>
#include <string_view>

namespace q32 {

class Editor;

// Openers at even indexes, each followed by its closer.
extern const std::array<std::string_view, 24> PairTable;

// Moves the caret of the active view to the partner of the token that starts
// at the caret (the longest table entry the text from the caret begins with,
// in any case). False, with nothing moved, when there is no such token or no
// partner.
bool MatchPair();

// The partner of the token at `caret` in `editor`, or -1. With `reuse` a
// token found on the way is not searched for again while it lies ahead; the
// plain walk (reuse false) searches for both texts on every step and gives
// the same answer, only slower.
long findPartner(Editor& editor, long caret, bool reuse);

// Command Pair Matching: MatchPair, and "Matching item not found" when it
// fails.
void pairMatchingCommand();

} // namespace q32
