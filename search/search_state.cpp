#include "search/search_state.h"

#include "search/escapes.h"

#include <Qsci/qsciscintillabase.h>

#include <cstring>

namespace q32 {

SearchState searchState;

void resetSearchState() {
    searchState = SearchState{};
}

int searchFlags() {
    int flags = 0;
    if (searchState.regularExpression)
        flags |= QsciScintillaBase::SCFIND_REGEXP;
    if (searchState.matchCase)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (searchState.wholeWord)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    return flags;
}

void setSearchBuffer(char (&buffer)[kSearchTextSize], const char* source) {
    const std::size_t n = source ? strnlen(source, kSearchTextSize - 1) : 0;
    // memmove: the source may be the buffer itself.
    std::memmove(buffer, source ? source : "", n);
    buffer[n] = '\0';
}

namespace {

// A translation is never longer than its source, so it fits the same size.
void translateOrCopy(char (&destination)[kSearchTextSize], const char (&source)[kSearchTextSize]) {
    if (searchState.useEscapeSymbols)
        TranslateEscapes(destination, source);
    else
        setSearchBuffer(destination, source);
}

} // namespace

void prepareSearchText() {
    translateOrCopy(searchState.searchText, searchState.findText);
}

void prepareReplacementText() {
    translateOrCopy(searchState.replacementText, searchState.replaceText);
}

} // namespace q32
