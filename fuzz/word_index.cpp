// The word index over any text and any queries: the words it answers are
// exactly the words of the text that begin with the prefix (each cut to its
// name part), whatever the text's order, case or bytes.
// fuzz-sources: support/word_index.cpp support/growable_string.cpp
#include "support/word_index.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Words are split on space, tab, CR and LF and end at the first NUL; runs of separators give no
// empty words.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == '\0')
            break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Consecutive, leading or trailing spaces yield empty parts here, so an answer holding them fails
// the comparison; a null text gives no parts.
std::vector<std::string> split(const char* text) {
    std::vector<std::string> parts;
    if (!text)
        return parts;
    std::string part;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(4096);
    q32::WordIndex index;
    index.setText(text);
    const std::vector<std::string> words = wordsOf(text);
    if (index.count() != static_cast<std::int32_t>(words.size()))
        __builtin_trap();

    for (int query = 0; query < 8 && input.remaining_bytes() > 0; ++query) {
        const std::string prefix = input.ConsumeRandomLengthString(16);
        const int length = input.ConsumeIntegralInRange<int>(-1, int(prefix.size()) + 2);
        q32::NearestWordsOptions options;
        options.ignoreCase = input.ConsumeBool();
        options.exactLength = input.ConsumeBool();
        options.otherSeparator = input.ConsumeBool() ? input.ConsumeIntegral<char>() : '\0';

        const q32::GrowableString answer = index.nearestWords(prefix.c_str(), length, options);
        // A length of -1 becomes n = 0, so strncmp and compareNoCaseN compare nothing, return 0,
        // and every word is expected.
        const size_t n = static_cast<size_t>(std::max(length, 0));
        // Prefix and word both add one to wordLength, and each expected word is cut to that many
        // bytes, so the exact-length choice compares name parts measured the same way.
        const std::int32_t prefixName = q32::wordLength(prefix.c_str(), options.otherSeparator) + 1;
        std::vector<std::string> expected;
        for (const std::string& word : words) {
            const int order = options.ignoreCase
                                  ? q32::compareNoCaseN(prefix.c_str(), word.c_str(), n)
                                  : std::strncmp(prefix.c_str(), word.c_str(), n);
            if (order != 0)
                continue;
            const std::int32_t name = q32::wordLength(word.c_str(), options.otherSeparator) + 1;
            if (options.exactLength && name != prefixName)
                continue;
            expected.push_back(word.substr(0, static_cast<size_t>(name)));
        }
        std::vector<std::string> got =
            answer.text() ? split(answer.text()) : std::vector<std::string>{};
        // Sorting both sides lets the index answer in any order, but duplicates still count: a
        // word written twice in the text must come back twice.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        if (got != expected)
            __builtin_trap();
    }
    return 0;
}
