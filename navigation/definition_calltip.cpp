#include "navigation/definition_calltip.h"

#include "navigation/catalogue_queries.h"
#include "navigation/definition_lookup.h"
#include "platform/editor.h"
#include "support/line_text.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {
namespace {

std::string withoutIndentation(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// A head of more lines than this is not looked for further: a `(` never
// closed shows its line alone rather than the rest of the file.
constexpr int kMostHeadLines = 20;

// Where the parenthesis opened on the first of `lines` closes: the line and
// the byte just past it; nothing when no `(` opens on the first line, or it
// has not closed by the last. Parentheses in comments and quotes are not
// counted.
struct HeadEnd {
    size_t line = 0;
    size_t end = 0;
};
std::optional<HeadEnd> headEnd(const std::vector<std::string>& lines) {
    int depth = 0;
    bool opened = false, inBlockComment = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        char quote = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (inBlockComment) {
                if (c == '*' && next == '/') {
                    inBlockComment = false;
                    ++i;
                }
            } else if (quote) {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
            } else if (c == '/' && next == '/') {
                break;
            } else if (c == '/' && next == '*') {
                inBlockComment = true;
                ++i;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
                opened = true;
            } else if (c == ')' && depth > 0) {
                if (--depth == 0)
                    return HeadEnd{n, i + 1};
            }
        }
        if (!opened)
            return std::nullopt; // a `(` in a comment or quotes opens no head
    }
    return std::nullopt;
}

// The head on one line, for the status bar: each line's own blanks go, and
// one space joins them.
std::string onOneLine(const std::string& head) {
    std::string out;
    size_t start = 0;
    while (start <= head.size()) {
        const size_t stop = std::min(head.find('\n', start), head.size());
        const std::string part = withoutIndentation(std::string_view(head).substr(start, stop - start));
        if (!part.empty()) {
            if (!out.empty())
                out += ' ';
            out += part;
        }
        start = stop + 1;
    }
    return out;
}

} // namespace

// The first line's indentation goes, and as much of the same from the lines
// after it, so that they stay aligned under it; tabs become spaces at the
// editor's tab stops (a call tip steps no tab).
std::string definitionHead(int line, const Editor* editor) {
    std::vector<std::string> lines;
    const long lastLine = editor->lineCount() - 1;
    for (int n = line; n <= lastLine && n < line + kMostHeadLines; ++n) {
        std::string text(lineText(n, editor).view());
        if (text == "\r" || text == "\n")
            text.clear(); // an empty line comes back as its line end
        lines.push_back(std::move(text));
    }
    if (lines.empty())
        return std::string();
    const std::optional<HeadEnd> end = headEnd(lines);
    if (!end || end->line == 0)
        return withoutIndentation(lines.front());
    lines.resize(end->line + 1);
    lines.back().resize(end->end);

    const int tab = std::max(1, editor->tabWidth());
    const auto expandTabs = [tab](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '\t')
                out.append(static_cast<size_t>(tab - static_cast<int>(out.size()) % tab), ' ');
            else
                out += c;
        }
        return out;
    };
    const std::string first = expandTabs(lines.front());
    const size_t indent = std::min(first.find_first_not_of(' '), first.size());
    std::string head = first.substr(indent);
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::string text = expandTabs(lines[n]);
        const size_t blanks = std::min(text.find_first_not_of(' '), text.size());
        head += '\n';
        head += text.substr(std::min(blanks, indent));
    }
    return head;
}

void showDefinitionCalltip() {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return;
    Editor* editor = view->editor();
    const long caret = editor->currentPos();

    lookupRecord.setWord(wordAtCaret(editor).view());
    lookupRecord.prototypeMode = 0;
    if (lookupRecord.word[0] == '\0') {
        if (frameWindow)
            frameWindow->setStatus("Definition...", kNoWordAtCaret);
        return;
    }
    searchOpenDocuments(lookupRecord);

    std::string text;
    bool found = false;
    if (lookupRecord.foundPosition >= 0 && lookupRecord.foundView) {
        text = definitionHead(lookupRecord.foundLine, lookupRecord.foundView->editor());
        found = true;
    } else if (const char* entry =
                   catalogueCalltip(catalogueForEditor(editor), lookupRecord.word)) {
        text = withoutIndentation(entry);
        found = true;
    }

    editor->send(QsciScintillaBase::SCI_CALLTIPCANCEL);
    const bool shown = editor->revealForPopup(caret, caret);
    if (frameWindow && found)
        frameWindow->setStatus("Definition...", onOneLine(text));
    if (!shown)
        return;
    if (!found) {
        editor->sendPtr(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret),
                        "Definition not found");
        return;
    }
    editor->sendPtr(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret),
                    text.c_str());
}

} // namespace q32
