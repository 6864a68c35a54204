#include "files/session_names.h"

namespace q32 {

std::vector<std::string> sessionNames(std::string_view bytes) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\0') {
        const size_t start = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\0')
            ++i;
        // An empty name (a session that starts with an untitled view) opens nothing.
        if (i > start)
            names.emplace_back(bytes.substr(start, i - start));
        while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;
    }
    return names;
}

} // namespace q32
