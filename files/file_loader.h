// Reading a file into an editor's document: in pieces, so that opening costs
// about the file's size in memory rather than twice it, and bounded by the
// size the file had when it was opened.
#pragma once

#include "platform/editor.h"
#include "platform/file_io.h"
#include "support/line_ends.h"

#include <cstddef>
#include <string>

namespace q32 {

// The most the editing component can hold in one document.
constexpr size_t kLargestDocument = 0x7FFFFFFE;
// Files larger than this are opened only when the user says so: opening
// takes seconds and memory in proportion (see the file-opening benchmark).
constexpr size_t kAskBeforeOpeningAbove = size_t{256} << 20;
// Files with a line longer than this are opened only when the user says so:
// the editor lays out a whole line at a time, about 0.75 s per MB of line
// each time it is shown or changed (see the long-line benchmark).
constexpr size_t kAskBeforeOpeningLinesAbove = size_t{4} << 20;
// The size of the pieces a file is read and handed to the editor in.
constexpr size_t kLoadPiece = size_t{4} << 20;

// Why a file of this size cannot be opened at all; empty when it can.
std::string tooLargeReason(size_t size);

// Replaces the text of the editor's document with the file's bytes, with no
// undo history and the save point set; Enter then inserts the file's first
// line end (LF when it has none). On failure, running out of memory
// included, the document is left empty and the reason returned.
FileResult loadIntoEditor(Editor& editor, InputFile& file);

// The length of the file's longest line; 0 when it cannot be read.
size_t longestLineOf(InputFile& file);

// The component's line-end mode for a text whose first line end is `first`.
int eolModeFor(LineEnd first);

} // namespace q32
