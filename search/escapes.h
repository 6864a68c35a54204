// Escape symbols in find and replace texts: \n, \t, \x41 and the rest.
#pragma once

namespace q32 {

// Writes source with its escape symbols translated, NUL-terminated, into
// destination, which holds at least as many bytes as source with its
// terminator (a translation is never longer than what it translates).
// A backslash and the character after it, without regard to case:
//   \" \' \\ \a \b \f \n \r \t \v  -> the one byte they name;
//   \x and a run of ASCII letters and digits -> one byte built from the run
//      as hex digits (g to z count as 0, only the last two digits count),
//      nothing when that byte is 0;
//   anything else -> the backslash stays, and the next character is read
//      as ordinary text (so \1 and a trailing backslash stay as they are).
void TranslateEscapes(char* destination, const char* source);

} // namespace q32
