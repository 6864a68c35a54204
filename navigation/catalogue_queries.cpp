/*
 * Picks a built-in catalogue from the editor's lexer and walks its entries, which end at a null
 * pointer, to answer word completion and call-tip queries; each query returns nothing when no
 * catalogue applies.
 */
#include "navigation/catalogue_queries.h"

#include "navigation/api_catalogues.h"
#include "platform/editor.h"
#include "support/ascii.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <cstring>

namespace q32 {
namespace {

constexpr int kLexCpp = 3;
constexpr int kLexHtml = 4;

} // namespace

Catalogue catalogueForEditor(const Editor* editor) {
    if (!editor)
        return nullptr;
    switch (editor->lexer()) {
    case kLexHtml:
        return PhpCatalogue;
    case kLexCpp:
        return WindowsCatalogue;
    default:
        return nullptr;
    }
}

Catalogue catalogueForView() {
    ViewWindow* view = currentView();
    return catalogueForEditor(view ? view->editor() : nullptr);
}

std::vector<std::string_view> catalogueCompletions(Catalogue catalogue, std::string_view prefix) {
    std::vector<std::string_view> heads;
    if (!catalogue)
        return heads;
    for (const char* const* entry = catalogue; *entry; ++entry) {
        const std::string_view text(*entry);
        // When an entry has no "(", find gives npos and substr keeps the whole entry; "abs(int x)"
        // gives "abs".
        const std::string_view head = text.substr(0, text.find('('));
        if (head.find(prefix) != std::string_view::npos)
            heads.push_back(head);
    }
    return heads;
}

const char* catalogueCalltip(Catalogue catalogue, std::string_view word) {
    if (!catalogue)
        return nullptr;
    const size_t n = word.size();
    for (const char* const* entry = catalogue; *entry; ++entry) {
        const char* text = *entry;
        // Compared byte by byte, so that a shorter entry stops at its end.
        size_t i = 0;
        // The loop stops at the entry's terminator, so reaching i == n proves the entry holds at
        // least n bytes and text[n] can be read.
        while (i < n && text[i] != '\0' && asciiUpper(text[i]) == asciiUpper(word[i]))
            ++i;
        if (i < n)
            continue;
        // For the word "abs", "abs(int x)" matches, but "absolute" does not, because 'o' does not
        // end the name.
        const char after = text[n];
        if (after == '\0' || after == '(' || after == ' ' || after == '\t')
            return text;
    }
    return nullptr;
}

} // namespace q32
