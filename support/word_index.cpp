/*
 * Builds a word list that can be searched by prefix. splitWords cuts a private copy of the text in
 * place into NUL-terminated words. WordIndex keeps two pointer arrays over those same words and
 * sorts them on the first query, one byte-wise and one case-folded. nearestWords binary-searches
 * the chosen array for the prefix and joins the matching name parts with blanks. Each array is
 * searched with the comparison it was sorted by, so its matches form one contiguous run.
 */
#include "support/word_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace q32 {
namespace {

constexpr std::array<bool, 256> kSeparators = [] {
    std::array<bool, 256> table{};
    table['\r'] = table['\n'] = table[' '] = table['\t'] = true;
    return table;
}();

bool isSeparator(char c) {
    return kSeparators[static_cast<unsigned char>(c)];
}

// Space, or TAB to CR (9-13).
bool isBlank(char c) {
    // Wider than the separators: VT and FF also count, but only for trimming name parts.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int signedByte(char c) {
    return static_cast<signed char>(c);
}

int foldedByte(char c) {
    // Only a-z is folded; every other byte compares as a signed value, so bytes 128-255 sort below
    // ASCII.
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : signedByte(c);
}

// The case-sensitive prefix test: unsigned bytes, at most n, up to a NUL.
int compareBytesN(const char* a, const char* b, std::size_t n) {
    return std::strncmp(a, b, n);
}

std::unique_ptr<char* []> pointerArray(std::int32_t count) {
    // count + 1 slots: the extra one holds the end pointer.
    return std::unique_ptr<char*[]>(new (std::nothrow) char*[static_cast<std::size_t>(count) + 1]);
}

} // namespace

SplitWords splitWords(char* text) {
    SplitWords result;
    if (!text)
        return result;

    // The first pass only counts word starts, so the pointer array is allocated at its exact size.
    std::int32_t count = 0;
    bool afterSeparator = true; // the byte before the text counts as LF
    for (const char* p = text; *p; ++p) {
        const bool separator = isSeparator(*p);
        if (!separator && afterSeparator)
            ++count;
        afterSeparator = separator;
    }

    std::unique_ptr<char*[]> starts = pointerArray(count);
    if (!starts)
        return result;
    std::int32_t n = 0;
    char* p = text;
    // "ab  cd\n" becomes "ab\0\0cd\0" with starts at 0 and 4 and the end pointer at 7.
    for (afterSeparator = true; *p; ++p) {
        if (isSeparator(*p)) {
            *p = '\0';
            afterSeparator = true;
        } else {
            if (afterSeparator)
                starts[n++] = p;
            afterSeparator = false;
        }
    }
    // For a text of separators only, count is 0 and this end pointer is the single entry.
    starts[n] = p;
    result.starts = std::move(starts);
    result.count = count;
    return result;
}

std::int32_t wordLength(const char* word, char otherSeparator) {
    if (!word)
        return 0;
    const char* end = std::strchr(word, '(');
    if (!end && otherSeparator != '\0')
        end = std::strchr(word, otherSeparator);
    if (!end)
        end = word + std::strlen(word);
    // For "abc  (int)" the "(" is at 5; stepping back over the blanks at 4 and 3 stops at "c",
    // giving 2.
    if (end > word) {
        --end;
        while (end > word && isBlank(*end))
            --end;
    }
    return static_cast<std::int32_t>(end - word);
}

int compareNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (*a != *b && foldedByte(*a) != foldedByte(*b))
            return foldedByte(*a) - foldedByte(*b);
    }
    // When one string ends, its NUL is compared with the other's byte, so among ASCII words a
    // proper prefix sorts first ("ab" before "abc").
    return signedByte(*a) - signedByte(*b);
}

int compareNoCaseN(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!a[i] || !b[i])
            return signedByte(a[i]) - signedByte(b[i]);
        if (a[i] != b[i] && foldedByte(a[i]) != foldedByte(b[i]))
            return foldedByte(a[i]) - foldedByte(b[i]);
    }
    return 0;
}

int compareBytes(const char* a, const char* b) {
    const int result = std::strcmp(a, b); // compares as unsigned char
    // Normalised because strcmp only promises the sign.
    return (result > 0) - (result < 0);
}

// ---- WordIndex ----------------------------------------------------------------

WordIndex::WordIndex(WordIndex&& other) noexcept
    : words_(std::move(other.words_)), wordsNoCase_(std::move(other.wordsNoCase_)),
      storage_(std::move(other.storage_)), count_(std::exchange(other.count_, 0)),
      sorted_(std::exchange(other.sorted_, false)) {}

WordIndex& WordIndex::operator=(WordIndex&& other) noexcept {
    if (this != &other) {
        words_ = std::move(other.words_);
        wordsNoCase_ = std::move(other.wordsNoCase_);
        storage_ = std::move(other.storage_);
        count_ = std::exchange(other.count_, 0);
        sorted_ = std::exchange(other.sorted_, false);
    }
    return *this;
}

void WordIndex::setText(std::string_view text) {
    clear();
    HeapText storage =
        text.data() ? duplicateText(text.data(), static_cast<int>(text.size())) : duplicateText("");
    SplitWords split = splitWords(storage.get());
    // When an allocation fails, the index stays cleared.
    if (!split.starts)
        return;
    std::unique_ptr<char*[]> noCase = pointerArray(split.count);
    if (!noCase)
        return;
    // count + 1 includes the end pointer; both arrays point into the same storage and will differ
    // only in order.
    std::copy_n(split.starts.get(), split.count + 1, noCase.get());

    storage_ = std::move(storage);
    words_ = std::move(split.starts);
    wordsNoCase_ = std::move(noCase);
    count_ = split.count;
}

void WordIndex::clear() {
    words_.reset();
    wordsNoCase_.reset();
    storage_.reset();
    count_ = 0;
    sorted_ = false;
}

void WordIndex::sortOnce() {
    // setText goes through clear(), which resets sorted_, so a new text is sorted on its next
    // query.
    if (sorted_)
        return;
    std::sort(words_.get(), words_.get() + count_,
              [](const char* a, const char* b) { return compareBytes(a, b) < 0; });
    std::sort(wordsNoCase_.get(), wordsNoCase_.get() + count_,
              [](const char* a, const char* b) { return compareNoCase(a, b) < 0; });
    sorted_ = true;
}

GrowableString WordIndex::nearestWords(const char* prefix, int prefixLength,
                                       const NearestWordsOptions& options) {
    if (!words_)
        return {};
    sortOnce();
    if (!prefix)
        prefix = "";
    // A zero or negative prefixLength compares no bytes, so every word matches and the whole list
    // comes back.
    const auto n = static_cast<std::size_t>(std::max(prefixLength, 0));
    char* const* list = options.ignoreCase ? wordsNoCase_.get() : words_.get();
    const auto compare = [&](const char* word) {
        return options.ignoreCase ? compareNoCaseN(prefix, word, n)
                                  : compareBytesN(prefix, word, n);
    };

    // Any word that begins with the prefix; the matching run surrounds it.
    std::int32_t lo = 0;
    std::int32_t hi = count_ - 1;
    std::int32_t mid = 0;
    for (;;) {
        if (lo > hi)
            return {};
        mid = lo + (hi - lo) / 2;
        const int order = compare(list[mid]);
        if (order == 0)
            break;
        // A negative order means the prefix sorts before this word, so any match lies lower.
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Entries below lo sorted before the prefix and those above hi after it, so the matching run
    // lies within [lo, hi]; this steps back to its first entry.
    while (mid > lo && compare(list[mid - 1]) == 0)
        --mid;

    GrowableString result;
    result.setGrowthStep(1000);
    // Adding 1 turns the index of the last name byte into a length; the prefix's name part is
    // measured over the whole zero-terminated prefix, not only its first prefixLength bytes.
    const std::int32_t prefixNameLength = wordLength(prefix, options.otherSeparator) + 1;
    for (; mid <= hi && compare(list[mid]) == 0; ++mid) {
        const std::int32_t nameLength = wordLength(list[mid], options.otherSeparator) + 1;
        if (options.exactLength && nameLength != prefixNameLength)
            continue;
        // Words "fo", "foo(int)" and "food" with prefix "fo" give "fo foo food"; with exactLength
        // only "fo" remains.
        result.append(list[mid], nameLength, ' ');
    }
    return result;
}

} // namespace q32
