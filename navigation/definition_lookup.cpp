#include "navigation/definition_lookup.h"

#include "languages/language_setup.h"
#include "languages/language_table.h"
#include "navigation/code_context.h"
#include "navigation/definition_rules.h"
#include "navigation/reserved_words.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "search/guarded_search.h"
#include "support/ascii.h"
#include "support/line_text.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <QMdiArea>
#include <QPointer>
#include <QRectF>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace q32 {

LookupRecord lookupRecord;

LookupRecord::LookupRecord() {
    setDefaultExpression(kInitialDefaultExpression);
}

void LookupRecord::setWord(std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(kLookupWordMax));
    std::memset(word, 0, sizeof word);
    std::memcpy(word, text.data(), n);
}

void LookupRecord::setDefaultExpression(std::string_view text) {
    const size_t n = std::min(text.size(), sizeof defaultExpression - 1);
    std::memset(defaultExpression, 0, sizeof defaultExpression);
    std::memcpy(defaultExpression, text.data(), n);
}

void resetLookupRecord() {
    lookupRecord = LookupRecord();
}

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
               return lower(x) == lower(y);
           });
}

// Headers: searched last for definitions, first for prototypes.
bool isHeaderExtension(std::string_view extension) {
    for (std::string_view known : {".h", ".inc", ".hh", ".hpp", ".hxx", ".h++"})
        if (equalsIgnoringCase(extension, known))
            return true;
    return false;
}

// Extensions of C and C++ files, whose functions do not nest: a head in a
// function's body is a call there. (JavaScript's functions nest.)
bool isCOrCppExtension(std::string_view extension) {
    for (std::string_view known : {".c", ".h", ".cpp", ".cxx", ".cc", ".cp", ".hpp", ".hxx", ".hh",
                                   ".inl", ".ipp", ".tcc", ".c++", ".h++"})
        if (equalsIgnoringCase(extension, known))
            return true;
    return false;
}

bool caseMatters(const Editor& editor) {
    const LanguageGroup group = languageGroup(editor.lexer());
    return group == LanguageGroup::CFamily || group == LanguageGroup::Python;
}

// The open documents searched in the lookup's order, each once, through the
// first view that reaches it.
class DocumentWalk {
public:
    DocumentWalk(LookupRecord& record, ScanMethod method, bool all, ViewWindow* first)
        : record_(record), method_(method), all_(all), first_(first),
          start_(first ? first->record() : nullptr), documents_(documentCount()) {}

    // Searches every open document under the record's mode. Definitions:
    // the active file first, then files with an extension other than a
    // header's (.h, .hh, .hpp, ...) or .inc, then the rest. Prototypes:
    // headers and .inc files first, then the rest. A file's extension is
    // its language's (a script named by its "#!" line has one). Without
    // `all` the walk stops at the first document in which the rules accept
    // an occurrence.
    void walk() {
        clearSearchedMarks();
        if (record_.prototypeMode == 0) {
            if (first_ && first_->record() && first_->editor() && search(first_))
                return;
            if (searchTable(
                    [](std::string_view ext) { return !ext.empty() && !isHeaderExtension(ext); }))
                return;
        } else if (searchTable(isHeaderExtension)) {
            return;
        }
        searchTable([](std::string_view) { return true; });
    }

    // What the walk found: what the rules accept, then what the further
    // shapes accept, each in the walk's order.
    std::vector<FoundDefinition> found() const {
        std::vector<FoundDefinition> list;
        for (const bool shapes : {false, true})
            for (const auto& [view, search] : searched_)
                for (long pos : shapes ? search.byShapes : search.byRules) {
                    list.push_back({view, pos, view->editor()->lineFromPosition(pos)});
                    if (!all_)
                        return list;
                }
        return list;
    }

    // The first local of a function out of sight the walk met: a guess,
    // offered alone.
    std::vector<FoundDefinition> outOfSight() const {
        for (const auto& [view, search] : searched_)
            if (const long pos = search.outOfSight; pos >= 0)
                return {{view, pos, view->editor()->lineFromPosition(pos)}};
        return {};
    }

    void restart() {
        searched_.clear();
        searchedCount_ = 0;
    }
    // Whether the user stopped the walk.
    bool cancelled() const { return cancelled_; }

private:
    // Marks and searches the document of `view`; true when the rules accept
    // an occurrence there and the walk may stop.
    bool search(ViewWindow* view) {
        // Between documents, a long lookup shows its progress and may be
        // stopped (Cancel or Esc in the progress box): then nothing counts.
        if (!searchMayGoOn(static_cast<double>(searchedCount_++) / documents_))
            return stopped();
        DocumentRecord* document = view->record();
        document->searchedMark = 1;
        Editor& editor = *view->editor();
        // A document that does not hold the word in the definition passes
        // does not hold it in the prototype passes of the same lookup either.
        const auto known =
            std::make_pair(static_cast<const DocumentRecord*>(document), caseMatters(editor));
        if (std::find(wordless_.begin(), wordless_.end(), known) != wordless_.end())
            return false;
        if (!colourAheadOfSearch(editor, known.second))
            return stopped();
        DocumentSearch found = searchDocumentWith(
            editor, record_.word, record_.prototypeMode, languageExtensionOf(*view),
            record_.defaultExpression, method_, all_, document == start_,
            document == start_ && view == first_ ? view->editor()->currentPos() : -1);
        if (!found.anyOccurrence)
            wordless_.push_back(known);
        const bool stop = !all_ && !found.byRules.empty();
        if (!found.byRules.empty() || !found.byShapes.empty() || found.outOfSight >= 0)
            searched_.emplace_back(view, std::move(found));
        return stop;
    }

    // The user stopped the walk: nothing found counts, and it goes no further.
    bool stopped() {
        cancelled_ = true;
        searched_.clear();
        return true;
    }

    // Styles tell code from comments and strings, and the search reads them
    // at each occurrence of the word. A large document not yet coloured as
    // far as the word's last occurrence is coloured first, in steps between
    // which the progress box answers and Esc stops the lookup, instead of
    // all at once at the first style the search reads. False when stopped.
    bool colourAheadOfSearch(Editor& editor, bool matchCase) {
        const std::string_view word(record_.word);
        const long styled = editor.send(QsciScintillaBase::SCI_GETENDSTYLED);
        const long length = editor.length();
        if (word.empty() || length - styled < kColourFirstBytes)
            return true;
        const std::string_view text(editor.characterPointer(), static_cast<size_t>(length));
        const auto same = [matchCase](char a, char b) {
            return matchCase ? a == b : asciiLower(a) == asciiLower(b);
        };
        const auto at = std::find_end(text.begin() + styled, text.end(), word.begin(), word.end(),
                                      same);
        if (at == text.end())
            return true;
        const long last = static_cast<long>(at - text.begin() + word.size());
        if (last - styled < kColourFirstBytes)
            return true;
        const double base = static_cast<double>(searchedCount_ - 1) / documents_;
        return editor.colourUpTo(last, [&](double done) {
            return searchMayGoOn(base + done / documents_);
        });
    }

    // Less than this left to colour is coloured as the search reads it.
    static constexpr long kColourFirstBytes = 1L << 20;

    // Searches every unmarked document that `take` accepts, in table order.
    template <typename Take> bool searchTable(Take take) {
        for (ViewWindow* view : ViewTable) {
            if (!view || !view->record() || !view->editor() || view->record()->searchedMark)
                continue;
            if (take(languageExtensionOf(*view)) && search(view))
                return true;
        }
        return false;
    }

    static long documentCount() {
        long count = 0;
        for (ViewWindow* view : ViewTable)
            count += view && view->record() && view->editor() ? 1 : 0;
        return std::max(1L, count);
    }

    LookupRecord& record_;
    bool cancelled_ = false;
    long searchedCount_ = 0;
    ScanMethod method_;
    bool all_;
    ViewWindow* first_;           // the view whose file is searched first
    const DocumentRecord* start_; // its file
    const long documents_;        // how many the walk may search, for its progress
    std::vector<std::pair<ViewWindow*, DocumentSearch>> searched_;
    std::vector<std::pair<const DocumentRecord*, bool>> wordless_;
};

// The view the search starts from: the active one when it shows `file` (or
// no file is named), else the first that shows it.
ViewWindow* startingView(const DocumentRecord* file) {
    ViewWindow* active = activeView();
    if (!file || (active && active->record() == file))
        return active;
    for (ViewWindow* view : ViewTable)
        if (view && view->record() == file)
            return view;
    return active;
}

std::vector<FoundDefinition> searchAll(LookupRecord& record, ScanMethod method, bool all,
                                       ViewWindow* first) {
    if (record.word[0] == '\0') {
        // Every place is a whole-word occurrence of the empty word: there is
        // nothing to look up.
        record.foundPosition = -1;
        record.foundLine = -1;
        record.foundView = nullptr;
        return {};
    }
    DocumentWalk walk(record, method, all, first);
    walk.walk();
    std::vector<FoundDefinition> found = walk.found();
    if (found.empty() && record.prototypeMode == 0 && !walk.cancelled()) {
        // No definition anywhere: look for a prototype, and failing that
        // offer the locals of other functions.
        std::vector<FoundDefinition> locals = walk.outOfSight();
        record.prototypeMode = 1;
        walk.restart();
        walk.walk();
        found = walk.found();
        if (found.empty() && !walk.cancelled() && !locals.empty()) {
            record.prototypeMode = 0;
            found = std::move(locals);
        }
    }
    if (found.empty()) {
        record.foundPosition = -1;
        record.foundLine = -1;
        record.foundView = nullptr;
    } else {
        record.foundPosition = static_cast<std::int32_t>(found[0].position);
        record.foundLine = static_cast<std::int32_t>(found[0].line);
        record.foundView = found[0].view;
    }
    return found;
}

} // namespace

DocumentSearch searchDocumentWith(const Editor& editor, std::string_view word, int prototypeMode,
                                  std::string_view extension, std::string_view defaultExpression,
                                  ScanMethod method, bool all, bool startingFile, long caret) {
    const LanguageGroup group = languageGroup(editor.lexer());
    const bool matchCase = caseMatters(editor);
    const bool php = equalsIgnoringCase(extension, ".php");
    CodeContext context(editor, group == LanguageGroup::CFamily ? StyleSet::CFamily
                                : group == LanguageGroup::Markup && php ? StyleSet::Php
                                                                        : StyleSet::Python);
    long caretFunction = kAnyFunction;
    if (startingFile && caret >= 0 &&
        (group == LanguageGroup::CFamily || (group == LanguageGroup::Markup && php))) {
        CodeContext atCaret(editor, group == LanguageGroup::CFamily ? StyleSet::CFamily
                                                                    : StyleSet::Php);
        caretFunction = atCaret.enclosingFunction(caret);
    }
    const OccurrenceRules rules{editor,
                                word,
                                prototypeMode,
                                group,
                                php,
                                defaultExpression,
                                context,
                                isCOrCppExtension(extension),
                                startingFile,
                                cDialectOf(extension),
                                caretFunction};
    const WholeWordScan scan(editor, word, matchCase, method);
    OccurrenceJudge judge(rules);
    DocumentSearch result;
    for (long pos = scan.next(0); pos >= 0; pos = scan.next(pos + 1)) {
        result.anyOccurrence = true;
        const Verdict verdict =
            method == ScanMethod::Component ? acceptsOccurrence(rules, pos) : judge.accepts(pos);
        if (verdict == Verdict::Rule) {
            result.byRules.push_back(pos);
            if (!all)
                break;
        } else if (verdict == Verdict::Shape && (all || result.byShapes.empty())) {
            result.byShapes.push_back(pos);
        } else if (verdict == Verdict::OutOfSight && result.outOfSight < 0) {
            result.outOfSight = pos;
        }
    }
    result.position = !result.byRules.empty()    ? result.byRules.front()
                      : !result.byShapes.empty() ? result.byShapes.front()
                                                 : -1;
    return result;
}

long searchDocument(const Editor& editor, std::string_view word, int prototypeMode,
                    std::string_view extension, ScanMethod method) {
    return searchDocumentWith(editor, word, prototypeMode, extension,
                              lookupRecord.defaultExpression, method)
        .position;
}

void searchOpenDocuments(LookupRecord& record, ScanMethod method) {
    searchAll(record, method, false, activeView());
}

std::vector<FoundDefinition> findDefinitions(LookupRecord& record, ScanMethod method,
                                             const DocumentRecord* startingFile) {
    return searchAll(record, method, true, startingView(startingFile));
}

namespace {

// The list of a round's definitions, one line each: "file.c:12  its text".
std::string listEntry(const FoundDefinition& hit) {
    const Editor* editor = hit.view->editor();
    const std::string& path = hit.view->record()->path;
    const std::size_t slash = path.rfind('/');
    std::string entry = (path.empty() ? std::string("[Untitled]")
                                      : path.substr(slash == std::string::npos ? 0 : slash + 1)) +
                        ":" + std::to_string(hit.line + 1) + "  ";
    const auto line = lineText(static_cast<int>(hit.line), editor);
    std::string_view text = line.view();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    constexpr std::size_t kLongest = 100;
    for (const char c : text.substr(0, kLongest))
        entry.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    return entry;
}

constexpr int kDefinitionListType = 17;
QMetaObject::Connection definitionListPick;

void goToDefinitionOfRound(ViewWindow* view, std::size_t index);

// Under the caret of the round's view, as completion's list: Up, Down and
// Return take one; Esc closes the list alone.
void showDefinitionList(ViewWindow* view, std::vector<std::string> entries) {
    Editor* editor = view ? view->editor() : nullptr;
    if (!editor || entries.size() < 2)
        return;
    std::string items;
    for (const std::string& entry : entries)
        items += (items.empty() ? "" : "\n") + entry;
    QObject::disconnect(definitionListPick);
    QPointer<ViewWindow> round(view);
    definitionListPick = QObject::connect(
        editor,
        qOverload<const char*, int, int, int, int>(&QsciScintillaBase::SCN_USERLISTSELECTION),
        editor, [round, entries = std::move(entries)](const char* chosen, int id, int, int, int) {
            if (id != kDefinitionListType || !chosen)
                return;
            QObject::disconnect(definitionListPick);
            const auto at = std::find(entries.begin(), entries.end(), std::string(chosen));
            if (round && at != entries.end())
                goToDefinitionOfRound(round, static_cast<std::size_t>(at - entries.begin()));
        });
    // Lines of code may hold the usual separators (blanks, "?"): the list's
    // own are set for it alone, and the usual ones put back once it is made.
    editor->send(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, '\n');
    editor->send(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, '\x1e');
    editor->send(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT,
                 static_cast<unsigned long>(std::min<std::size_t>(12, std::count(items.begin(), items.end(), '\n') + 1)));
    const long caret = editor->currentPos();
    if (editor->revealForPopup(caret, caret))
        editor->sendPtr(QsciScintillaBase::SCI_USERLISTSHOW, kDefinitionListType, items.c_str());
    editor->send(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, ' ');
    editor->send(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, '?');
    editor->send(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 5);
}

// Shows found[index] for a lookup begun from `from`. A round's own view
// (`inPlace`) moves to it: its caret, when it is in the same file, else a
// view of that file in the same place that takes over the round, so that
// one Esc always goes back to where the round began.
ViewWindow* showFound(ViewWindow* from, bool inPlace, const std::vector<FoundDefinition>& found,
                      std::size_t index, int prototypeMode, const DocumentRecord* startingFile) {
    LookupRecord& record = lookupRecord;
    const FoundDefinition& hit = found[index];
    record.foundPosition = static_cast<std::int32_t>(hit.position);
    record.foundLine = static_cast<std::int32_t>(hit.line);
    record.foundView = hit.view;

    ViewWindow* view = nullptr;
    ViewWindow* replaced = nullptr;
    if (inPlace && from && from->editor())
        from->editor()->send(QsciScintillaBase::SCI_AUTOCCANCEL); // the round's list
    if (inPlace && from && from->record() == hit.view->record()) {
        view = from;
    } else {
        const bool placedBelow = pendingViewTop != 0; // Open Next Below Current Line
        view = openCopy(hit.view);
        if (!view)
            return nullptr;
        if (inPlace && from && from != view) {
            takePlaceOf(view, from);
            // The round's view of the file before goes; but never a file's
            // last view, which would close the file.
            if (from->record() && from->record()->viewCount > 1)
                replaced = from;
        } else if (!placedBelow && from && from != view) {
            takeSizeOf(view, from);
        }
        if (ViewWindow* active = activeView())
            setupLanguage(active);
    }
    // To the end first, then back to the word: the view scrolls back from the
    // end, so that the match shows near the top.
    view->editor()->gotoPos(view->editor()->length());
    view->editor()->gotoPos(record.foundPosition);
    view->editor()->chooseCaretX();
    const std::string path = view->record() ? view->record()->path : std::string();
    view->setCaption("<" + std::string(record.word) + ">, in " + path);
    view->lookupStep() = {record.word,        prototypeMode, startingFile,
                          hit.view->record(), hit.position,  static_cast<int>(index)};
    if (replaced)
        replaced->close();
    if (frameWindow)
        frameWindow->setStatus(
            "Definition...", (record.prototypeMode ? "Prototype " : "Definition ") +
                                 std::to_string(index + 1) + " of " + std::to_string(found.size()));
    return view;
}

// A definition picked from the round's list: the search of the round again,
// and its view moved to the one picked.
void goToDefinitionOfRound(ViewWindow* view, std::size_t index) {
    if (!view || view->isDetached() || view->lookupStep().prototypeMode < 0)
        return;
    const ViewWindow::LookupStep step = view->lookupStep();
    LookupRecord& record = lookupRecord;
    record.setWord(step.word);
    record.prototypeMode = step.prototypeMode;
    std::vector<FoundDefinition> found;
    {
        const SearchOperation operation;
        found = findDefinitions(record, ScanMethod::Direct, step.startingFile);
        if (operation.cancelled())
            return;
    }
    if (index < found.size())
        showFound(view, true, found, index, step.prototypeMode, step.startingFile);
}

} // namespace

void lookUpDefinition(int prototypeMode, int useCaretWord) {
    LookupRecord& record = lookupRecord;
    ViewWindow* from = activeView();
    if (useCaretWord)
        record.setWord(wordAtCaret(from ? from->editor() : nullptr).view());
    record.prototypeMode = prototypeMode;
    if (record.word[0] == '\0') {
        if (frameWindow)
            frameWindow->setStatus("Definition...",
                                   useCaretWord ? kNoWordAtCaret : "No word to look up");
        return;
    }
    // A word the language keeps for itself is defined nowhere.
    if (from && from->editor() &&
        isReservedWord(record.word, languageGroup(from->editor()->lexer()),
                       languageExtensionOf(*from))) {
        if (frameWindow)
            frameWindow->setStatus("Definition...", std::string(record.word) + " is a keyword");
        return;
    }
    // The key pressed again on the same word in a view a lookup opened: the
    // hit after the one that view shows, back to the first after the last,
    // in the order of the lookup that began the round (whose file is
    // searched first). The round's view moves there.
    const ViewWindow::LookupStep* step = nullptr;
    if (useCaretWord && from && from->lookupStep().prototypeMode == prototypeMode &&
        from->lookupStep().word == record.word)
        step = &from->lookupStep();
    const DocumentRecord* startingFile = step ? step->startingFile : nullptr;
    if (!startingFile && from)
        startingFile = from->record();
    std::vector<FoundDefinition> found;
    {
        const SearchOperation operation;
        found = findDefinitions(record, ScanMethod::Direct, startingFile);
        if (operation.cancelled()) {
            if (frameWindow)
                frameWindow->setStatus("Definition...", "Lookup cancelled");
            return;
        }
    }
    if (found.empty()) {
        if (frameWindow)
            frameWindow->setStatus("Definition...", (prototypeMode ? "No prototype of "
                                                                   : "No definition of ") +
                                                        std::string(record.word));
        return;
    }
    size_t index = 0;
    if (step) {
        size_t shown = static_cast<size_t>(step->index);
        for (size_t i = 0; i < found.size(); ++i)
            if (found[i].view->record() == step->document && found[i].position == step->position)
                shown = i;
        index = (shown + 1) % found.size();
    }
    ViewWindow* view = showFound(from, step != nullptr, found, index, prototypeMode, startingFile);
    // A round begins: its definitions in a list, when there are several.
    if (view && !step && found.size() >= 2) {
        std::vector<std::string> entries;
        for (const FoundDefinition& hit : found)
            entries.push_back(listEntry(hit));
        // Once the view has its place and has brought the caret into sight.
        QMetaObject::invokeMethod(
            view,
            [round = QPointer<ViewWindow>(view), entries = std::move(entries)]() mutable {
                if (round && activeView() == round)
                    showDefinitionList(round, std::move(entries));
            },
            Qt::QueuedConnection);
    }
}

} // namespace q32
