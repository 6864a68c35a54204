// Fuzzing target for escape translation: any bytes as a find or replace text.
// A plain libFuzzer entry point; built for instance with
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -I. \
//     -I/usr/include/x86_64-linux-gnu/qt6 fuzz/escapes_fuzz.cpp search/escapes.cpp \
//     search/search_state.cpp -o escapes_fuzz
#include "search/escapes.h"
#include "search/search_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text up to its first NUL, in a buffer of exactly its size.
    const std::string source(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), size));
    const auto destination = std::make_unique<char[]>(source.size() + 1);
    q32::TranslateEscapes(destination.get(), source.c_str());
    const std::size_t n = std::strlen(destination.get());
    if (n > source.size())
        std::abort(); // a translation is never longer than its source
    if (source.find('\\') == std::string::npos && source != destination.get())
        std::abort(); // without a backslash nothing changes

    // The same text through the record's buffers, as a dialog field leaves it.
    q32::resetSearchState();
    q32::setSearchBuffer(q32::searchState.findText,
                         source.substr(0, q32::kDialogTextLimit - 1).c_str());
    q32::setSearchBuffer(q32::searchState.replaceText, source.c_str());
    q32::searchState.useEscapeSymbols = 1;
    q32::prepareSearchText();
    q32::prepareReplacementText();
    if (std::strlen(q32::searchState.searchText) > std::strlen(q32::searchState.findText) ||
        std::memchr(q32::searchState.replacementText, '\0', q32::kSearchTextSize) == nullptr)
        std::abort();
    return 0;
}
