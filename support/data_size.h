// Sizes of files and text as the desktop's file manager shows them: decimal
// units (1 kB = 1000 bytes), one digit after the point, whole bytes below
// one kilobyte.
#pragma once

#include <cstdint>
#include <string>

namespace q32 {

// "1 byte", "999 bytes", "1.0 kB", "10.5 MB", "2.1 GB".
std::string sizeText(std::uint64_t bytes);

} // namespace q32
