// Escape translation over any find or replace text: never longer than its
// source and never past its buffer; without a backslash the text is copied;
// a text cut to what a dialog field gives fits the record's 255 bytes.
// fuzz-sources: search/escapes.cpp
#include "search/escapes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The text up to its first NUL, in a buffer of exactly its size.
    const std::string typed = input.ConsumeRandomLengthString(4096);
    const std::string source = typed.substr(0, typed.find('\0'));
    const auto destination = std::make_unique<char[]>(source.size() + 1);
    q32::TranslateEscapes(destination.get(), source.c_str());
    const std::size_t n = std::strlen(destination.get());
    if (n > source.size())
        __builtin_trap();
    if (source.find('\\') == std::string::npos && source != destination.get())
        __builtin_trap();
    // Each escape is two bytes or more for at most one: the translation
    // keeps at least half of what it reads, less the \x runs it drops.
    if (source.find("\\x") == std::string::npos && source.find("\\X") == std::string::npos &&
        2 * n < source.size())
        __builtin_trap();

    // As the record holds it: at most 253 bytes from a field, translated in
    // place of a 255-byte buffer.
    char findText[255];
    char searchText[255];
    std::memset(searchText, 0x7f, sizeof searchText);
    const std::size_t kept = std::min<std::size_t>(source.size(), 253);
    std::memcpy(findText, source.data(), kept);
    findText[kept] = '\0';
    q32::TranslateEscapes(searchText, findText);
    if (std::memchr(searchText, '\0', sizeof searchText) == nullptr ||
        std::strlen(searchText) > kept)
        __builtin_trap();
    return 0;
}
