/*
 * Typed wrappers over the editor's search messages: findText fills the range-search record and
 * reads the match end back from it, the target calls set or read its two bounds, and
 * searchTargetDirect passes the text with its length, so the text need not be NUL-terminated.
 */
#include "search/text_search.h"

#include "platform/editor.h"

namespace q32 {
namespace {

// The editor's range-search record, laid out as the component expects it.
struct TextToFind {
    long cpMin;
    long cpMax;
    const char* text;
    long foundMin;
    long foundMax;
};

} // namespace

long findText(const Editor& editor, long min, long max, const char* text, int flags, long* end) {
    TextToFind find{min, max, text, -1, -1};
    const long pos =
        editor.sendPtr(QsciScintillaBase::SCI_FINDTEXT, static_cast<unsigned long>(flags), &find);
    // foundMax is read only on a hit; on a miss the end reported is -1, whatever the record holds.
    if (end)
        *end = pos >= 0 ? find.foundMax : -1;
    return pos;
}

void setTarget(Editor& editor, long start, long end) {
    editor.send(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    editor.send(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
}

long targetStart(const Editor& editor) {
    return editor.send(QsciScintillaBase::SCI_GETTARGETSTART);
}

long targetEnd(const Editor& editor) {
    return editor.send(QsciScintillaBase::SCI_GETTARGETEND);
}

long searchTargetDirect(Editor& editor, std::string_view text) {
    return editor.sendPtr(QsciScintillaBase::SCI_SEARCHINTARGET,
                          static_cast<unsigned long>(text.size()), text.data());
}

} // namespace q32
