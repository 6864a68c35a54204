#include "navigation/definition_lookup.h"

#include "languages/language_setup.h"
#include "languages/language_table.h"
#include "navigation/code_context.h"
#include "navigation/definition_rules.h"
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
    // The key pressed again on the same word in a view a lookup opened: the
    // hit after the one that view shows, back to the first after the last,
    // in the order of the lookup that began the round (whose file is
    // searched first).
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
        showWarning("Definition or prototype not found.", frameOwner(), "Quillet32 Lookup");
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
    const FoundDefinition& hit = found[index];
    record.foundPosition = static_cast<std::int32_t>(hit.position);
    record.foundLine = static_cast<std::int32_t>(hit.line);
    record.foundView = hit.view;

    const bool placedBelow = pendingViewTop != 0; // Open Next Below Current Line
    ViewWindow* copy = openCopy(record.foundView);
    if (!copy)
        return;
    if (!placedBelow && from && from != copy)
        takeSizeOf(copy, from);
    if (ViewWindow* active = activeView())
        setupLanguage(active);
    // To the end first, then back to the word: the view scrolls back from the
    // end, so that the match shows near the top.
    copy->editor()->gotoPos(copy->editor()->length());
    copy->editor()->gotoPos(record.foundPosition);
    const std::string path = copy->record() ? copy->record()->path : std::string();
    copy->setCaption("<" + std::string(record.word) + ">, in " + path);
    copy->lookupStep() = {record.word,        prototypeMode, startingFile,
                          hit.view->record(), hit.position,  static_cast<int>(index)};
    if (frameWindow)
        frameWindow->setStatus(
            "Definition...", (record.prototypeMode ? "Prototype " : "Definition ") +
                                 std::to_string(index + 1) + " of " + std::to_string(found.size()));
}

} // namespace q32
