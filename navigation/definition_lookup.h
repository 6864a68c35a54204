// Definition lookup: from a name to the line that defines it (or declares it,
// in prototype mode), in whichever open file that line is. Every lookup
// searches the current text of the open documents, each once, in a fixed
// order; nothing is indexed or kept between lookups.
#pragma once

#include "navigation/word_scan.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace q32 {

class Editor;
class ViewWindow;
struct DocumentRecord;

constexpr int kLookupWordSize = 255;
constexpr int kLookupWordMax = 253; // bytes of a word kept
constexpr int kDefaultExpressionSize = 257;
constexpr const char* kInitialDefaultExpression = "^.*%WORD%.*$";
// What the status bar says when a lookup is asked with no word at the caret.
constexpr const char* kNoWordAtCaret = "No word at the caret";

// The one record shared by the lookup command, the Lookup dialog and the
// definition call tip.
struct LookupRecord {
    char word[kLookupWordSize] = {};                     // zero-terminated; byte 254 stays 0
    char defaultExpression[kDefaultExpressionSize] = {}; // template of the other languages
    std::int32_t prototypeMode = 0;                      // 0 definition, 1 prototype
    std::int32_t autoCompletePhrase = 1;                 // the Lookup dialog's check box
    std::int32_t foundPosition = -1;                     // document position, or -1
    std::int32_t foundLine = -1;                         // its line, or -1
    ViewWindow* foundView = nullptr;                     // the view searched, or null

    LookupRecord();
    // Copies in at most the first 253 bytes of text (a longer word is cut).
    void setWord(std::string_view text);
    // Copies in at most the first 256 bytes of text.
    void setDefaultExpression(std::string_view text);
};

extern LookupRecord lookupRecord;
// Puts the record back to its start-up values.
void resetLookupRecord();

// F4 (0, 1), Shift+F4 (1, 1), the Lookup dialog (its prototype box, 0 after
// it wrote the record's word): search, then open a copy of the view where the
// word was found, with the caret on it and the caption "<word>, in path", or
// tell the user it was not found.
void lookUpDefinition(int prototypeMode, int useCaretWord);

// Searches every open document for the record's word under its prototype
// mode, falling back from definitions to prototypes; fills the record's
// found fields with the first hit. `method` chooses how occurrences are
// found; both give the same result.
void searchOpenDocuments(LookupRecord& record, ScanMethod method = ScanMethod::Direct);

// One definition (or prototype) found.
struct FoundDefinition {
    ViewWindow* view = nullptr; // the view the document was searched through
    long position = -1;
    long line = -1;
};

// Every definition of the record's word, in the order the lookup takes them:
// those the rules accept, document by document in the search's order, then
// those of the further shapes; when there is none, every prototype. The
// first is the one searchOpenDocuments finds, and the record's found fields
// are filled from it (the record's prototypeMode tells which kind was found).
// The search starts with the file of the active view, or with `startingFile`
// while a view shows it.
std::vector<FoundDefinition> findDefinitions(LookupRecord& record,
                                             ScanMethod method = ScanMethod::Direct,
                                             const DocumentRecord* startingFile = nullptr);

// One document through the given editor: the position of the first accepted
// occurrence (by the rules, else by the further shapes), or -1. An empty
// extension stands for none.
long searchDocument(const Editor& editor, std::string_view word, int prototypeMode,
                    std::string_view extension, ScanMethod method = ScanMethod::Direct);

// The same with the template of the other languages given, telling also
// whether the document holds the word at all. With `all`, every accepted
// occurrence is listed; without, the search stops at the first the rules
// accept. A function's local variables count only in the file the lookup
// starts from (`startingFile`), and there, with `caret` given (a position in
// it), only those of the function the caret stands in.
struct DocumentSearch {
    long position = -1;
    bool anyOccurrence = false;
    std::vector<long> byRules;
    std::vector<long> byShapes;
    long outOfSight = -1; // the first local of a function out of sight
};
DocumentSearch searchDocumentWith(const Editor& editor, std::string_view word, int prototypeMode,
                                  std::string_view extension, std::string_view defaultExpression,
                                  ScanMethod method, bool all = false, bool startingFile = true,
                                  long caret = -1);

} // namespace q32
