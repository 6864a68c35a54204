// A sorted index over a text of blank-separated words, answering which words
// begin with a prefix as one blank-separated text (ready for the editor's
// completion list), and the comparisons that define its orders.
#pragma once

#include "support/growable_string.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace q32 {

// The word starts found in a text, plus one last pointer at its terminator.
struct SplitWords {
    std::unique_ptr<char*[]> starts; // count + 1 entries; null when allocation failed
    std::int32_t count = 0;
};

// Cuts a zero-terminated text into words in place: every separator byte (CR,
// LF, space, TAB) becomes NUL. Every other byte, 128-255 included, belongs to
// a word; runs of separators make no empty words.
SplitWords splitWords(char* text);

// Index of the last byte of a word's name part: the word up to its first "("
// (or else its first otherSeparator, when that is not NUL), without the blanks
// before it. 2 for "abc" and for "abc  (int)", 0 for "a" and for "".
std::int32_t wordLength(const char* word, char otherSeparator = '\0');

// ASCII letters folded to upper case, then signed bytes: bytes 128-255 come
// before everything, digits before letters, "_" after the letters.
int compareNoCase(const char* a, const char* b);
// compareNoCase over at most n bytes; 0 once n bytes are equal.
int compareNoCaseN(const char* a, const char* b, std::size_t n);
// Unsigned bytes; -1, 0 or 1.
int compareBytes(const char* a, const char* b);

struct NearestWordsOptions {
    bool ignoreCase = false;    // search the case-insensitive order
    char otherSeparator = '\0'; // a second byte that ends a name part, besides "("
    bool exactLength = false;   // only names as long as the prefix's name part
};

class WordIndex {
public:
    WordIndex() = default;
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;
    WordIndex(WordIndex&& other) noexcept;
    WordIndex& operator=(WordIndex&& other) noexcept;
    ~WordIndex() = default;

    // Takes a private copy of text (up to its first NUL byte, if any) and
    // splits it into words, replacing whatever the index held. Sorting waits
    // for the first query.
    void setText(std::string_view text);
    void clear();
    std::int32_t count() const { return count_; }

    // Every word that begins with the first prefixLength bytes of prefix, cut
    // to its name part and joined by single blanks, in the chosen order. The
    // result's text is null when no word matches.
    GrowableString nearestWords(const char* prefix, int prefixLength,
                                const NearestWordsOptions& options = {});

private:
    void sortOnce();

    std::unique_ptr<char*[]> words_;       // sorted by compareBytes once queried
    std::unique_ptr<char*[]> wordsNoCase_; // sorted by compareNoCase once queried
    HeapText storage_;                     // the words, each zero-terminated
    std::int32_t count_ = 0;
    bool sorted_ = false;
};

} // namespace q32
