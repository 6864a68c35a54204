#include "support/line_text.h"

#include "platform/editor.h"
#include "support/ascii.h"

#include <string>

namespace q32 {
namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// What the caret steps back over to reach the word before it: the end of the
// line (NUL from charAt) and the characters that follow a name in a call, a
// member access or an index.
bool isCaretSeparator(char c) {
    return c == '\0' || c == '.' || c == '(' || c == '[';
}

} // namespace

GrowableString lineText(int line, const Editor* editor) {
    if (!editor)
        return {};
    const long lineNumber = line < 0 ? editor->lineFromPosition(editor->currentPos()) : line;
    const long start = editor->positionFromLine(lineNumber);
    const long length =
        editor->send(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(lineNumber));
    std::string bytes = editor->textRange(start, start + length);

    // Strip the line end, but never the first byte: a line that is nothing but
    // its line end keeps one CR or LF.
    std::size_t end = bytes.size();
    while (end > 1 && isLineEnd(bytes[end - 1]))
        --end;
    bytes.resize(end);
    return GrowableString(bytes.c_str());
}

GrowableString wordAtCaret(const Editor* editor) {
    if (!editor)
        return {};
    const GrowableString text = lineText(-1, editor);
    const long caret = editor->currentPos();
    const long column = caret - editor->positionFromLine(editor->lineFromPosition(caret));

    std::size_t i = column > 0 ? static_cast<std::size_t>(column) : 0;
    while (i > 0 && isCaretSeparator(text.charAt(i)))
        --i;
    if (!isWordChar(text.charAt(i)))
        return {};
    std::size_t first = i;
    std::size_t last = i + 1;
    while (first > 0 && isWordChar(text.charAt(first - 1)))
        --first;
    while (last < text.length() && isWordChar(text.charAt(last)))
        ++last;
    return GrowableString(text.text(), static_cast<std::uint32_t>(first),
                          static_cast<std::uint32_t>(last));
}

} // namespace q32
