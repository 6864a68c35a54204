// The session reader over any bytes: the names it finds are exactly the
// runs between line breaks, up to the first NUL, none empty.
// fuzz-sources: files/session_names.cpp
#include "files/session_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The same walk, written as plainly as it can be.
std::vector<std::string> plainNames(std::string_view bytes) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : bytes) {
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty())
        names.push_back(name);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = q32::sessionNames(bytes);
    if (names != plainNames(bytes))
        __builtin_trap();
    for (const std::string& name : names)
        if (name.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            __builtin_trap();
    return 0;
}
