// Reading a built-in catalogue the way its consumers do.
#pragma once

#include <string_view>
#include <vector>

namespace q32::test {

// Every entry up to the closing null pointer.
inline std::vector<std::string_view> catalogueEntries(const char* const* catalogue) {
    std::vector<std::string_view> entries;
    for (const char* const* entry = catalogue; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// The name part: everything before the first "(", or the whole entry.
inline std::string_view headOf(std::string_view entry) {
    return entry.substr(0, entry.find('('));
}

} // namespace q32::test
