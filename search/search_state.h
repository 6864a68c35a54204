// The one record of find and replace settings and texts, shared by the Find
// and Replace dialogs, Find Next and Find Previous, for the whole run.
#pragma once

namespace q32 {

// Every text of the record is a buffer of this size, NUL-terminated.
constexpr int kSearchTextSize = 255;
// What a dialog field may fill of such a buffer, terminator included.
constexpr int kDialogTextLimit = 254;

struct SearchState {
    char findText[kSearchTextSize] = {};        // the phrase as typed, escapes untranslated
    char searchText[kSearchTextSize] = {};      // what is searched for
    char replaceText[kSearchTextSize] = {};     // the replacement as typed
    char replacementText[kSearchTextSize] = {}; // what is inserted
    int wholeWord = 0;
    int matchCase = 1;
    int regularExpression = 0;
    int searchUp = 0;           // the Find dialog's direction: 1 = up
    int matchSelected = 0;      // 1 after a search selected a match, 0 after one found nothing
    int autoCompletePhrase = 1; // the Find dialog's phrase completion
    int useEscapeSymbols = 0;
};

extern SearchState searchState;

// Puts the record back to its start-up values.
void resetSearchState();

// The editor's search flags for the record's options: regular expression,
// match case and whole word, nothing else.
int searchFlags();

// searchText from findText, and replacementText from replaceText: translated
// when escape symbols are on, else copied.
void prepareSearchText();
void prepareReplacementText();

// Copies source into a record buffer, cut to fit with its terminator.
void setSearchBuffer(char (&buffer)[kSearchTextSize], const char* source);

} // namespace q32
