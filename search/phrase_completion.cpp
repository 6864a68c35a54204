#include "search/phrase_completion.h"

#include "platform/editor.h"
#include "search/folded_word_set.h"
#include "search/split_text.h"
#include "support/ascii.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStringListModel>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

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

// isWordChar for every byte value, looked up rather than computed in the
// scan's inner loops.
constexpr std::array<bool, 256> kWordByte = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = isWordChar(static_cast<unsigned char>(c));
    return table;
}();

// The candidate in `fetched` (the bytes from a word's start, at most
// kCandidateBytes of them) for a phrase of n bytes: up to the first byte from
// index n - 1 on that is not a word character.
std::string_view candidateIn(std::string_view fetched, std::size_t n) {
    std::size_t cut = n - 1;
    if (cut >= fetched.size())
        return fetched;
    while (cut < fetched.size() && kWordByte[static_cast<unsigned char>(fetched[cut])])
        ++cut;
    return fetched.substr(0, cut);
}

long wordStart(const Editor& editor, long pos) {
    return editor.send(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos),
                       1);
}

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

std::vector<std::string> CandidateList::words() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

std::vector<std::uint32_t> CandidateList::sortedOrder() const {
    // All the words lowered at once, into a copy with room to read 8 bytes
    // from any word's start. Most comparisons are settled by the first 8
    // lowered bytes read as one big-endian number (zeros after a shorter
    // word, which sorts first); the lowered words, then the words
    // themselves, decide when those are equal.
    const std::size_t total = bytes_.size();
    std::string lower(total + 8, '\0');
    std::size_t i = 0;
    for (; i + 8 <= total; i += 8) {
        std::uint64_t group;
        std::memcpy(&group, bytes_.data() + i, 8);
        group = lowerAscii8(group);
        std::memcpy(lower.data() + i, &group, 8);
    }
    for (; i < total; ++i)
        lower[i] = asciiLower(bytes_[i]);
    struct Keyed {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Keyed> keyed(size());
    for (std::size_t k = 0; k < size(); ++k) {
        const std::size_t length = ends_[k] - start(k);
        std::uint64_t head;
        std::memcpy(&head, lower.data() + start(k), 8);
        if (length < 8)
            head &= (std::uint64_t{1} << (8 * length)) - 1;
        keyed[k] = {__builtin_bswap64(head), static_cast<std::uint32_t>(k)};
    }
    auto lowered = [&](std::uint32_t k) {
        return std::string_view(lower).substr(start(k), ends_[k] - start(k));
    };
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (const int order = lowered(a.index).compare(lowered(b.index)); order != 0)
            return order < 0;
        return (*this)[a.index] < (*this)[b.index];
    });
    std::vector<std::uint32_t> order(size());
    for (std::size_t k = 0; k < size(); ++k)
        order[k] = keyed[k].index;
    return order;
}

void sortCandidates(std::vector<std::string>& words) {
    CandidateList list;
    for (const std::string& word : words)
        list.add(word);
    std::vector<std::string> ordered;
    ordered.reserve(words.size());
    for (const std::uint32_t k : list.sortedOrder())
        ordered.push_back(std::move(words[k]));
    words.swap(ordered);
}

std::vector<std::string> phraseCandidates(std::string_view phrase, bool currentFileOnly,
                                          long stretch) {
    return phraseCandidateList(phrase, currentFileOnly, stretch).words();
}

CandidateList phraseCandidateList(std::string_view phrase, bool currentFileOnly, long stretch) {
    CandidateList words;
    if (!validPhrase(phrase))
        return words;
    const std::size_t n = phrase.size();
    FoldedWordSet seen;
    bool phraseListed = false;
    // Where a stretch's matches go: room for one at each of its bytes.
    stretch = std::clamp(stretch, 1L, 1L << 20);
    const std::unique_ptr<long[]> found(new long[static_cast<std::size_t>(stretch)]);
    forEachDocument(currentFileOnly, [&](const Editor& editor) {
        const SplitText text(editor);
        const long length = text.length();
        const SplitFinder finder(editor, phrase, text);
        unsigned char classes[256];
        readCharClasses(editor, classes);
        char window[kCandidateBytes];
        // Takes the match at p; gives where the search goes on.
        auto take = [&](long p) {
            // The word's start: back over ASCII word characters here, and
            // by the editor's own rule once a byte outside ASCII is met.
            long w = p;
            while (w > 0 && text.byteAt(w - 1) < 128 && classes[text.byteAt(w - 1)] == ClassWord)
                --w;
            if (w > 0 && text.byteAt(w - 1) >= 128)
                w = wordStart(editor, p);
            const std::string_view candidate =
                candidateIn(text.bytes(w, std::min<long>(kCandidateBytes, length - w), window), n);
            // A match that is a whole word by itself is the phrase in some
            // case: after the first, it needs no look in the set. In short
            // phrases such as "int" it is most of the matches.
            if (w == p && candidate.size() == n) {
                if (!phraseListed) {
                    phraseListed = true;
                    if (seen.insert(candidate))
                        words.add(candidate);
                }
            } else if (candidate.size() >= n && seen.insert(candidate)) {
                words.add(candidate);
            }
            return p + 1 + static_cast<long>(candidate.size());
        };
        // Runs of matches are found a stretch at a time where the text
        // allows (a match inside a word already taken is passed over, as
        // the search from its end would), the rest one by one.
        long next = 0;
        long examined = 0;
        while (next < length) {
            const SplitFinder::Run run =
                finder.matchesInPlace(std::max(examined, next), stretch, found.get());
            for (long k = 0; k < run.found; ++k)
                if (found[k] >= next)
                    next = take(found[k]);
            if (run.goOn) {
                examined = run.stop;
                continue;
            }
            const long p = finder.next(std::max(next, run.resume)).start;
            if (p < 0 || p >= length)
                break;
            next = take(p);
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

namespace {

// Keys over the dropped-down list. The list only offers: Return searches for
// the text as typed unless the user moved to an entry with the keys, so the
// first row the list shows as current is never taken on its own. An entry
// chosen with the keys is put in the field by the completer, as is a click.
class PhraseListKeys : public QObject {
public:
    PhraseListKeys(QCompleter* completer, QLineEdit* edit)
        : QObject(completer), completer_(completer), edit_(edit) {
        setObjectName(QStringLiteral("phraseListKeys"));
    }

    // A fresh list: nothing chosen yet.
    void reset() { chosen_ = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            chosen_ = true;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (chosen_)
                break;
            completer_->popup()->hide();
            // The field takes the key once the list is gone, as if the list
            // had never been there: the dialog's default button runs.
            if (edit_) {
                QCoreApplication::postEvent(
                    edit_, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
                QCoreApplication::postEvent(
                    edit_, new QKeyEvent(QEvent::KeyRelease, key->key(), key->modifiers()));
            }
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCompleter* completer_;
    QPointer<QLineEdit> edit_;
    bool chosen_ = false;
};

} // namespace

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

    // The list: one model whose strings are replaced at once (adding the
    // candidates one item at a time costs far more on a large document).
    auto* list = qobject_cast<QStringListModel*>(combo->model());
    if (!list || list->objectName() != QStringLiteral("phraseCandidates")) {
        list = new QStringListModel(combo);
        list->setObjectName(QStringLiteral("phraseCandidates"));
        combo->setModel(list);
    }
    // The list drops down under the field while typing goes on in it; the
    // combo's own completer would complete inline and is not wanted.
    if (combo->completer())
        combo->setCompleter(nullptr);
    auto* popup = combo->findChild<QCompleter*>(QStringLiteral("phraseCompletion"));
    if (!popup) {
        popup = new QCompleter(combo);
        popup->setObjectName(QStringLiteral("phraseCompletion"));
        if (auto* view = qobject_cast<QListView*>(popup->popup()))
            view->setUniformItemSizes(true);
        popup->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        popup->setCaseSensitivity(Qt::CaseInsensitive);
        popup->setWidget(edit);
        QObject::connect(popup, qOverload<const QString&>(&QCompleter::activated), combo,
                         [combo](const QString& word) { combo->setEditText(word); });
        new PhraseListKeys(popup, edit);
    }
    if (popup->model() != list)
        popup->setModel(list);
    // No meta-object of its own: found by name, then its real type.
    auto* keys = dynamic_cast<PhraseListKeys*>(
        popup->findChild<QObject*>(QStringLiteral("phraseListKeys")));
    // Put in front of the completer's own filter, which a new model puts
    // back in front, so that it sees the keys first.
    if (keys)
        popup->popup()->installEventFilter(keys);
    popup->popup()->hide();

    const CandidateList words = phraseCandidateList(
        std::string_view(phrase.constData(), static_cast<std::size_t>(phrase.size())),
        currentFileOnly);
    QStringList items;
    items.reserve(static_cast<qsizetype>(words.size()));
    for (const std::uint32_t k : words.sortedOrder())
        items << QString::fromUtf8(words[k].data(), static_cast<qsizetype>(words[k].size()));
    list->setStringList(items);

    combo->setEditText(shown);
    edit->setCursorPosition(static_cast<int>(n));
    if (!words.empty()) {
        if (keys)
            keys->reset();
        popup->setCompletionPrefix(shown);
        popup->complete();
    }
}

} // namespace q32
