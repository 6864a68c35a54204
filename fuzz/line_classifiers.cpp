// The two line classifiers over any line, word length, column and mode. They
// must not read outside the line, and their answers must keep the properties
// the lookup relies on:
//   - a column outside the line is rejected;
//   - only the word's length matters, not its bytes;
//   - a function head is judged from the last ";" before the word on, so any
//     text and a ";" put in front change nothing;
//   - a declaration looks at one byte after the word (and its blanks), so
//     text appended after that byte changes nothing.
// fuzz-sources: navigation/line_classifiers.cpp
#include "navigation/line_classifiers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeBool() ? 1 : 0;
    const size_t wordLength = input.ConsumeIntegralInRange<size_t>(0, 40);
    const long column = input.ConsumeIntegralInRange<long>(-4, 600);
    const std::string prefix = input.ConsumeRandomLengthString(16);
    const std::string suffix = input.ConsumeRandomLengthString(16);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::string word(wordLength, 'w');
    const std::string other(wordLength, '\xFF');
    const bool head = q32::isFunctionHead(text, word, column, mode);
    const bool declaration = q32::isVariableDeclaration(text, word, column);

    if (column < 0 || static_cast<size_t>(column) >= text.size()) {
        check(!head && !declaration);
        return 0;
    }
    check(q32::isFunctionHead(text, other, column, mode) == head);
    check(q32::isVariableDeclaration(text, other, column) == declaration);

    const long shifted = column + static_cast<long>(prefix.size()) + 1;
    check(q32::isFunctionHead(prefix + ";" + text, word, shifted, mode) == head);

    size_t after = static_cast<size_t>(column) + wordLength;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
        ++after;
    if (after < text.size())
        check(q32::isVariableDeclaration(text.substr(0, after + 1) + suffix, word, column) ==
              declaration);
    return 0;
}
