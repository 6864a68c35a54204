// Moving text between a dialog's controls, which hold Unicode, and the UTF-8
// byte buffers the program keeps. A control is found by its id, which is its
// object name.
#pragma once

#include <cstddef>
#include <string_view>

class QWidget;

namespace q32 {

// Reads the control's text into buffer as UTF-8, at most `size` bytes with
// the terminator. A text whose UTF-8 form is longer is cut after its last
// whole character that fits, never inside one. Returns the bytes written,
// terminator included (1 for an empty control), or 0 when there is no such
// control with a text or size < 1; the buffer is then left as it was.
int GetDialogTextUtf8(QWidget* dialog, int controlId, char* buffer, int size);

// Sets the control's text from UTF-8. False, with the control unchanged, when
// the text is null, is not valid UTF-8, or there is no such control.
bool SetDialogTextUtf8(QWidget* dialog, int controlId, const char* text);

// The length of the longest start of utf8 that is at most `limit` bytes and
// ends on a character boundary (a start byte or the end of the text).
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t limit);

} // namespace q32
