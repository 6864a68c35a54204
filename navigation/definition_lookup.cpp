#include "navigation/definition_lookup.h"

#include "languages/language_setup.h"
#include "languages/language_table.h"
#include "navigation/definition_rules.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "support/line_text.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <algorithm>
#include <cstring>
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

bool isHeaderExtension(std::string_view extension) {
    return equalsIgnoringCase(extension, ".h") || equalsIgnoringCase(extension, ".inc");
}

// One pass over the open documents at a time, each document searched once
// through the first view that reaches it.
class DocumentWalk {
public:
    DocumentWalk(LookupRecord& record, ScanMethod method) : record_(record), method_(method) {}

    // Marks and searches the document of `view`; true on a hit, which is then
    // in the record.
    bool search(ViewWindow* view) {
        DocumentRecord* document = view->record();
        document->searchedMark = 1;
        Editor& editor = *view->editor();
        const bool matchCase = caseMatters(editor);
        // A document that does not hold the word in the definition passes
        // does not hold it in the prototype passes of the same lookup either.
        const auto known = std::make_pair(static_cast<const DocumentRecord*>(document), matchCase);
        if (std::find(wordless_.begin(), wordless_.end(), known) != wordless_.end())
            return false;
        const DocumentSearch found =
            searchDocumentWith(editor, record_.word, record_.prototypeMode,
                               extensionOf(document->path), record_.defaultExpression, method_);
        if (!found.anyOccurrence)
            wordless_.push_back(known);
        if (found.position < 0)
            return false;
        record_.foundPosition = static_cast<std::int32_t>(found.position);
        record_.foundView = view;
        record_.foundLine = static_cast<std::int32_t>(editor.lineFromPosition(found.position));
        return true;
    }

    // Searches every unmarked document that `take` accepts, in table order.
    template <typename Take> bool searchTable(Take take) {
        for (ViewWindow* view : ViewTable) {
            if (!view || !view->record() || !view->editor() || view->record()->searchedMark)
                continue;
            if (take(extensionOf(view->record()->path)) && search(view))
                return true;
        }
        return false;
    }

private:
    static bool caseMatters(const Editor& editor) {
        const LanguageGroup group = languageGroup(editor.lexer());
        return group == LanguageGroup::CFamily || group == LanguageGroup::Python;
    }

    LookupRecord& record_;
    ScanMethod method_;
    std::vector<std::pair<const DocumentRecord*, bool>> wordless_;
};

} // namespace

DocumentSearch searchDocumentWith(const Editor& editor, std::string_view word, int prototypeMode,
                                  std::string_view extension, std::string_view defaultExpression,
                                  ScanMethod method) {
    const LanguageGroup group = languageGroup(editor.lexer());
    const bool matchCase = group == LanguageGroup::CFamily || group == LanguageGroup::Python;
    const OccurrenceRules rules{
        editor,           word, prototypeMode, group, equalsIgnoringCase(extension, ".php"),
        defaultExpression};
    const WholeWordScan scan(editor, word, matchCase, method);
    OccurrenceJudge judge(rules);
    DocumentSearch result;
    for (long pos = scan.next(0); pos >= 0; pos = scan.next(pos + 1)) {
        result.anyOccurrence = true;
        const bool accepted =
            method == ScanMethod::Component ? acceptsOccurrence(rules, pos) : judge.accepts(pos);
        if (accepted) {
            result.position = pos;
            break;
        }
    }
    return result;
}

long searchDocument(const Editor& editor, std::string_view word, int prototypeMode,
                    std::string_view extension, ScanMethod method) {
    return searchDocumentWith(editor, word, prototypeMode, extension,
                              lookupRecord.defaultExpression, method)
        .position;
}

void searchOpenDocuments(LookupRecord& record, ScanMethod method) {
    DocumentWalk walk(record, method);
    for (;;) {
        clearSearchedMarks();
        if (record.prototypeMode == 0) {
            // The active file first, then files with an extension other than
            // .h and .inc.
            ViewWindow* active = activeView();
            if (active && active->record() && active->editor() && walk.search(active))
                return;
            if (walk.searchTable(
                    [](std::string_view ext) { return !ext.empty() && !isHeaderExtension(ext); }))
                return;
        } else if (walk.searchTable(isHeaderExtension)) {
            return;
        }
        if (walk.searchTable([](std::string_view) { return true; }))
            return;
        if (record.prototypeMode == 0) {
            record.prototypeMode = 1; // no definition anywhere: look for a prototype
            continue;
        }
        record.foundPosition = -1;
        record.foundLine = -1;
        record.foundView = nullptr;
        return;
    }
}

void lookUpDefinition(int prototypeMode, int useCaretWord) {
    LookupRecord& record = lookupRecord;
    if (useCaretWord) {
        ViewWindow* active = activeView();
        record.setWord(wordAtCaret(active ? active->editor() : nullptr).view());
    }
    record.prototypeMode = prototypeMode;
    searchOpenDocuments(record);

    if (record.foundPosition < 0) {
        showWarning("Definition or prototype not found.", frameOwner(), "Quillet32 Lookup");
        return;
    }
    ViewWindow* copy = openCopy(record.foundView);
    if (!copy)
        return;
    if (ViewWindow* active = activeView())
        setupLanguage(active);
    // To the end first, then back to the word: the view scrolls back from the
    // end, so that the match shows near the top.
    copy->editor()->gotoPos(copy->editor()->length());
    copy->editor()->gotoPos(record.foundPosition);
    const std::string path = copy->record() ? copy->record()->path : std::string();
    copy->setCaption("<" + std::string(record.word) + ">, in " + path);
}

} // namespace q32
