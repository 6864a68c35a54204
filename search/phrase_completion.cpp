#include "search/phrase_completion.h"

#include "platform/editor.h"
#include "search/phrase_scan.h"
#include "support/ascii.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace q32 {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

bool validPhrase(std::string_view phrase) {
    return phrase.size() >= 3 &&
           std::all_of(phrase.begin(), phrase.end(), [](char c) { return isWordChar(c); });
}

// The candidate in `fetched` (the bytes from a word's start, at most
// kCandidateBytes of them) for a phrase of n bytes: up to the first byte from
// index n - 1 on that is not a word character.
std::string_view candidateIn(std::string_view fetched, std::size_t n) {
    std::size_t cut = n - 1;
    if (cut >= fetched.size())
        return fetched;
    while (cut < fetched.size() && isWordChar(fetched[cut]))
        ++cut;
    return fetched.substr(0, cut);
}

long wordStart(const Editor& editor, long pos) {
    return editor.send(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos),
                       1);
}

// Which ASCII bytes the editor counts as word characters.
std::array<bool, 128> editorWordChars(const Editor& editor) {
    std::array<bool, 128> table{};
    const long n = editor.sendPtr(QsciScintillaBase::SCI_GETWORDCHARS, 0, nullptr);
    std::string chars(static_cast<std::size_t>(std::max(n, 0L)) + 1, '\0');
    editor.sendPtr(QsciScintillaBase::SCI_GETWORDCHARS, 0, chars.data());
    for (char c : chars.substr(0, static_cast<std::size_t>(std::max(n, 0L))))
        if (static_cast<unsigned char>(c) < 128)
            table[static_cast<unsigned char>(c)] = true;
    return table;
}

// ASCII case folding for the candidate set, without building a string for
// every lookup.
struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Every document to search, once, through its first view in table order.
template <typename Visit> void forEachDocument(bool currentFileOnly, Visit&& visit) {
    clearSearchedMarks();
    ViewWindow* active = activeView();
    if (currentFileOnly && (!active || !active->record()))
        return;
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record() || !view->editor())
            continue;
        DocumentRecord* record = view->record();
        if (currentFileOnly && record != active->record())
            continue;
        if (record->searchedMark)
            continue;
        record->searchedMark = 1;
        visit(*view->editor());
    }
}

} // namespace

void sortCandidates(std::vector<std::string>& words) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(asciiLower(a[i]));
            const auto y = static_cast<unsigned char>(asciiLower(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

std::vector<std::string> phraseCandidates(std::string_view phrase, bool currentFileOnly) {
    std::vector<std::string> words;
    if (!validPhrase(phrase))
        return words;
    const std::size_t n = phrase.size();
    std::unordered_set<std::string, FoldedHash, FoldedEqual> seen;
    forEachDocument(currentFileOnly, [&](const Editor& editor) {
        const long length = editor.length();
        const CaseBlindFinder finder(editor, phrase, editor.characterPointer(), 0, length);
        const std::array<bool, 128> wordChar = editorWordChars(editor);
        for (long p = finder.next(0).start; p >= 0 && p < length;) {
            // The word's start: back over ASCII word characters here, and
            // by the editor's own rule once a byte outside ASCII is met.
            long w = p;
            while (w > 0 && finder.byteAt(w - 1) < 128 && wordChar[finder.byteAt(w - 1)])
                --w;
            if (w > 0 && finder.byteAt(w - 1) >= 128)
                w = wordStart(editor, p);
            const std::string_view candidate =
                candidateIn(finder.bytesFrom(w, std::min<long>(kCandidateBytes, length - w)), n);
            if (candidate.size() >= n) {
                char folded[kCandidateBytes];
                for (std::size_t i = 0; i < candidate.size(); ++i)
                    folded[i] = asciiLower(candidate[i]);
                const std::string_view key(folded, candidate.size());
                if (seen.find(key) == seen.end()) {
                    seen.emplace(key);
                    words.emplace_back(candidate);
                }
            }
            p = finder.next(p + 1 + static_cast<long>(candidate.size())).start;
        }
    });
    return words;
}

std::vector<std::string> phraseCandidatesPlain(std::string_view phrase, bool currentFileOnly) {
    std::vector<std::string> words;
    if (!validPhrase(phrase))
        return words;
    const std::string text(phrase);
    const std::size_t n = phrase.size();
    auto listed = [&](std::string_view candidate) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& w) { return lowered(w) == lowered(candidate); });
    };
    forEachDocument(currentFileOnly, [&](const Editor& editor) {
        const long length = editor.length();
        long p = editor.findText(0, 0, length, text.c_str());
        while (p >= 0 && p < length) {
            const long w = wordStart(editor, p);
            const std::string fetched = editor.textRange(w, std::min(w + kCandidateBytes, length));
            const std::string_view candidate = candidateIn(fetched, n);
            if (candidate.size() >= n && !listed(candidate))
                words.emplace_back(candidate);
            p = editor.findText(0, p + 1 + static_cast<long>(candidate.size()), length,
                                text.c_str());
        }
    });
    return words;
}

void CompleteFindPhrase(QComboBox* combo, bool currentFileOnly) {
    if (!combo || !combo->lineEdit())
        return;
    QLineEdit* edit = combo->lineEdit();
    const QString shown = edit->text();
    const qsizetype n = shown.size();
    if (n < 3)
        return;
    if (edit->hasSelectedText() || edit->cursorPosition() != n)
        return;
    const QByteArray phrase = shown.toUtf8();
    if (!validPhrase(std::string_view(phrase.constData(), static_cast<std::size_t>(phrase.size()))))
        return;

    // The list drops down under the field while typing goes on in it; the
    // combo's own completer would complete inline and is not wanted.
    if (combo->completer())
        combo->setCompleter(nullptr);
    auto* popup = combo->findChild<QCompleter*>(QStringLiteral("phraseCompletion"));
    if (!popup) {
        popup = new QCompleter(combo);
        popup->setObjectName(QStringLiteral("phraseCompletion"));
        if (auto* list = qobject_cast<QListView*>(popup->popup()))
            list->setUniformItemSizes(true);
        popup->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        popup->setCaseSensitivity(Qt::CaseInsensitive);
        popup->setWidget(edit);
        QObject::connect(popup, qOverload<const QString&>(&QCompleter::activated), combo,
                         [combo](const QString& word) { combo->setEditText(word); });
    }
    popup->popup()->hide();
    // Detached while the list is refilled: it would otherwise filter the
    // whole list again for every item added.
    popup->setModel(nullptr);
    combo->clear();

    std::vector<std::string> words = phraseCandidates(
        std::string_view(phrase.constData(), static_cast<std::size_t>(phrase.size())),
        currentFileOnly);
    sortCandidates(words);
    QStringList items;
    items.reserve(static_cast<qsizetype>(words.size()));
    for (const std::string& word : words)
        items << QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    combo->addItems(items);
    popup->setModel(combo->model());

    combo->setEditText(shown);
    edit->setCursorPosition(static_cast<int>(n));
    if (!words.empty()) {
        popup->setCompletionPrefix(shown);
        popup->complete();
    }
}

} // namespace q32
