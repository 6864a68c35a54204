#include "files/file_loader.h"

#include "support/data_size.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

struct OutOfMemory {};

// The component reports some allocation failures through its status rather
// than by throwing.
void checkStatus(Editor& editor) {
    if (editor.send(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_BADALLOC) {
        editor.send(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
        throw OutOfMemory{};
    }
}

} // namespace

std::string tooLargeReason(size_t size) {
    if (size <= kLargestDocument)
        return {};
    return std::string(std::strerror(EFBIG)) + ": the editor holds files of up to " +
           sizeText(kLargestDocument) + "; this one has " + sizeText(size) + ".";
}

int eolModeFor(LineEnd first) {
    switch (first) {
    case LineEnd::CrLf:
        return Sci::SC_EOL_CRLF;
    case LineEnd::Cr:
        return Sci::SC_EOL_CR;
    default:
        return Sci::SC_EOL_LF;
    }
}

size_t longestLineOf(InputFile& file) {
    LongestLine lines;
    file.readPieces(kLoadPiece, [&](std::string_view piece) {
        lines.feed(piece);
        return true;
    });
    return lines.longest();
}

FileResult loadIntoEditor(Editor& editor, InputFile& file) {
    if (const std::string reason = tooLargeReason(file.size()); !reason.empty())
        return {false, reason};
    const bool collecting = editor.send(Sci::SCI_GETUNDOCOLLECTION) != 0;
    const bool readOnly = editor.readOnly();
    editor.send(Sci::SCI_SETUNDOCOLLECTION, 0);
    editor.setReadOnly(false);
    FileResult result;
    LineEndScan lineEnds;
    try {
        editor.clearAll();
        // Room for the whole text at once, and for the first edits; the
        // pieces then fill it without the buffer growing (and copying
        // itself) on the way, and the first keystroke does not make it grow.
        editor.reserveForText(file.size());
        checkStatus(editor);
        result = file.readPieces(kLoadPiece, [&](std::string_view piece) {
            editor.appendText(piece);
            checkStatus(editor);
            lineEnds.feed(piece);
            return true;
        });
        // The buffers' gap, left at the end, goes to the caret at the start,
        // where the first edit after opening goes unless the caret moves.
        if (result.ok)
            editor.moveEditGapToCaret();
    } catch (const std::bad_alloc&) {
        result = {false, std::strerror(ENOMEM)};
    } catch (const OutOfMemory&) {
        result = {false, std::strerror(ENOMEM)};
    }
    if (!result.ok)
        editor.clearAll();
    editor.send(Sci::SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    editor.setReadOnly(readOnly);
    editor.emptyUndoBuffer();
    editor.setSavePoint();
    editor.setEolMode(eolModeFor(result.ok ? lineEnds.first() : LineEnd::None));
    return result;
}

} // namespace q32
