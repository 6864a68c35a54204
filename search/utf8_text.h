// Text at the edge of the dialogs, as bytes: whether bytes are UTF-8, a cut
// that keeps whole characters, and what a field's UTF-16 text becomes in a
// UTF-8 buffer of a given size. No Qt here: the dialog text routines hand the
// field's text over, and the fuzzing target drives these directly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace q32 {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool isValidUtf8(std::string_view bytes);

// The length of the longest start of utf8 that is at most `limit` bytes and
// ends on a character boundary (a start byte, or the end of the text); the
// empty start when every byte up to the limit continues a character.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t limit);

// What a field holding `units` hands over into a buffer of `size` bytes with
// its terminator: at most size - 1 UTF-16 units, a surrogate pair never
// split; converted to UTF-8 (a surrogate without its partner as U+FFFD);
// then cut to whole characters within size - 1 bytes. Empty for size < 2.
std::string dialogTextUtf8(std::u16string_view units, std::size_t size);

} // namespace q32
