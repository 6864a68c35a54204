#include "navigation/word_completion.h"

#include "navigation/catalogue_queries.h"
#include "navigation/word_scan.h"
#include "platform/editor.h"
#include "search/phrase_scan.h"
#include "support/ascii.h"
#include "support/line_text.h"
#include "support/word_index.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace q32 {
namespace {

// Bytes read from a match: the longest candidate.
constexpr long kFetchWindow = 77;

// TAB, LF, CR, space and the printable ASCII characters that are neither
// letters, digits nor "_". Other control bytes and bytes 128-255 do not stop
// a word.
bool isStop(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || (c >= 33 && c <= 47) ||
           (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 126);
}

// The list " w1 w2 ... " and what it holds. A candidate from a document has
// no blank, so it is in the list exactly when it is one of its words; a
// catalogue head may hold blanks and is looked for in the text itself.
class CandidateList {
public:
    CandidateList() : text_(" ") {}

    void add(std::string_view word) {
        if (word.find(' ') == std::string_view::npos) {
            if (!words_.insert(std::string(word)).second)
                return;
        } else {
            const std::string framed = " " + std::string(word) + " ";
            if (text_.find(framed) != std::string::npos)
                return;
            // Its parts may now make up later words' matches.
            size_t start = 0;
            while (start <= word.size()) {
                const size_t end = std::min(word.find(' ', start), word.size());
                if (end > start)
                    words_.insert(std::string(word.substr(start, end - start)));
                start = end + 1;
            }
        }
        text_.append(word);
        text_ += ' ';
    }

    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::unordered_set<std::string> words_;
};

// The candidate that starts at `match` in a fetched window of `window` bytes:
// up to the first stop character at or after the prefix, or the end of the
// window. The window reads as a zero-terminated text, so a NUL ends it too.
std::string_view candidateAt(const char* window, size_t windowLength, size_t prefixLength) {
    size_t end = prefixLength;
    while (end < windowLength && window[end] != '\0' &&
           !isStop(static_cast<unsigned char>(window[end])))
        ++end;
    return {window, end};
}

void scanByComponent(const Editor& editor, std::string_view prefix, long skipAt,
                     CandidateList& list) {
    const long length = editor.length();
    const std::string needle(prefix);
    long from = 0;
    while (true) {
        const long p =
            editor.findText(QsciScintillaBase::SCFIND_WORDSTART, from, length, needle.c_str());
        if (p < 0 || p >= length)
            return;
        if (p == skipAt) {
            from = p + static_cast<long>(prefix.size());
            continue;
        }
        const std::string window = editor.textRange(p, std::min(p + kFetchWindow, length));
        const std::string_view candidate =
            candidateAt(window.c_str(), window.size(), prefix.size());
        if (candidate.size() > prefix.size())
            list.add(candidate);
        from = p + static_cast<long>(candidate.size());
    }
}

// The same over the bytes of a document of ASCII characters: a match begins
// where the prefix's bytes follow with ASCII case ignored and the byte before
// is not one of the editor's word characters.
void scanDirect(const Editor& editor, std::string_view prefix, long skipAt, CandidateList& list) {
    unsigned char classes[256];
    readCharClasses(editor, classes);
    const long length = editor.length();
    const auto* bytes = reinterpret_cast<const unsigned char*>(editor.characterPointer());
    const size_t n = prefix.size();
    if (!bytes || n == 0 || static_cast<long>(n) > length)
        return;
    const unsigned char lower = asciiLower(static_cast<unsigned char>(prefix[0]));
    const unsigned char upper =
        lower >= 'a' && lower <= 'z' ? static_cast<unsigned char>(lower - 'a' + 'A') : lower;
    const long last = length - static_cast<long>(n); // the last place a match can start
    long p = 0;
    while (p <= last) {
        // The next byte that can begin the prefix.
        const unsigned char* hit = static_cast<const unsigned char*>(
            std::memchr(bytes + p, lower, static_cast<size_t>(last - p + 1)));
        if (upper != lower) {
            const unsigned char* other = static_cast<const unsigned char*>(std::memchr(
                bytes + p, upper, static_cast<size_t>((hit ? hit - bytes : last + 1) - p)));
            if (other)
                hit = other;
        }
        if (!hit)
            return;
        const long at = hit - bytes;
        bool match = at == 0 || classes[bytes[at - 1]] != ClassWord;
        for (size_t k = 1; match && k < n; ++k)
            match = asciiLower(bytes[at + static_cast<long>(k)]) ==
                    asciiLower(static_cast<unsigned char>(prefix[k]));
        if (!match) {
            p = at + 1;
            continue;
        }
        if (at == skipAt) {
            p = at + static_cast<long>(n);
            continue;
        }
        const long windowEnd = std::min(at + kFetchWindow, length);
        const std::string_view candidate = candidateAt(reinterpret_cast<const char*>(bytes + at),
                                                       static_cast<size_t>(windowEnd - at), n);
        if (candidate.size() > n)
            list.add(candidate);
        p = at + static_cast<long>(candidate.size());
    }
}

// The direct scan stands for the component's search where every character is
// one ASCII byte: there its case folding is ASCII's and its word classes are
// the editor's for single bytes. A document with other characters (which the
// component may fold to ASCII letters, or classify by their Unicode category)
// goes to the component itself.
bool directScanApplies(const Editor& editor, std::string_view prefix) {
    if (!std::all_of(prefix.begin(), prefix.end(),
                     [](char c) { return isWordChar(static_cast<unsigned char>(c)); }))
        return false;
    const char* bytes = editor.characterPointer();
    const long length = editor.length();
    return bytes && findNonAscii(bytes, 0, length) == length;
}

} // namespace

std::string completionPrefix(const Editor* editor) {
    if (!editor)
        return {};
    const GrowableString text = lineText(-1, editor);
    const long caret = editor->currentPos();
    const long column = caret - editor->positionFromLine(editor->lineFromPosition(caret));
    if (column <= 0)
        return {};
    size_t start = static_cast<size_t>(column);
    while (start > 0 && isWordChar(static_cast<unsigned char>(text.charAt(start - 1))))
        --start;
    const size_t end = static_cast<size_t>(column);
    if (start == end)
        return {};
    const std::string run(text.textOrEmpty() + start, end - start);
    if (std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return run;
}

std::string completionCandidates(std::string_view prefix, long prefixStart,
                                 const ViewWindow* active, CandidateScan scan) {
    CandidateList list;
    clearSearchedMarks();
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record() || view->record()->searchedMark)
            continue;
        view->record()->searchedMark = 1;
        const bool own = active && active->record() == view->record();
        const long skipAt = own ? prefixStart : -1;
        const Editor& editor = *view->editor();
        if (scan == CandidateScan::Direct && directScanApplies(editor, prefix))
            scanDirect(editor, prefix, skipAt, list);
        else
            scanByComponent(editor, prefix, skipAt, list);
    }
    for (std::string_view head :
         catalogueCompletions(catalogueForEditor(active ? active->editor() : nullptr), prefix))
        list.add(head);
    return list.text();
}

void completeWord() {
    ViewWindow* view = activeView();
    if (!view || !view->editor())
        return;
    Editor* editor = view->editor();
    const std::string prefix = completionPrefix(editor);
    if (prefix.empty())
        return;
    const long prefixStart = editor->currentPos() - static_cast<long>(prefix.size());
    const std::string list = completionCandidates(prefix, prefixStart, view, CandidateScan::Direct);
    if (list.size() <= 1) {
        editor->send(QsciScintillaBase::SCI_AUTOCCANCEL);
        return;
    }
    const std::string sorted = sortedCandidates(list);
    editor->send(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
    editor->send(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, ' ');
    if (!editor->revealForPopup(prefixStart, editor->currentPos()))
        return;
    editor->sendPtr(QsciScintillaBase::SCI_AUTOCSHOW, prefix.size(), sorted.c_str());
}

std::string sortedCandidates(const std::string& list) {
    WordIndex index;
    index.setText(list);
    const GrowableString sorted =
        index.nearestWords("", 0, NearestWordsOptions{.ignoreCase = true});
    return std::string(sorted.view());
}

} // namespace q32
