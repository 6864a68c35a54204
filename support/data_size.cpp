#include "support/data_size.h"

#include <cstdio>

namespace q32 {

std::string sizeText(std::uint64_t bytes) {
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    // In tenths of the unit, rounded half up; a size that rounds to 1000.0
    // of one unit is told in the next.
    std::uint64_t scale = 1000;
    int unit = 0;
    while (unit + 1 < 6 && bytes >= scale * 1000 - scale / 20)
        scale *= 1000, ++unit;
    const std::uint64_t tenths =
        (bytes / (scale / 10)) + ((bytes % (scale / 10)) * 2 >= scale / 10);
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%llu %s", static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10), kUnits[unit]);
    return text;
}

} // namespace q32
