// Word characters and ASCII case on bytes. Words are made of the 63 ASCII
// characters 0-9, "_", A-Z and a-z wherever the editor speaks of them; case is
// folded for ASCII letters only, and every other byte is left as it is.
#pragma once

#include <cstdint>

namespace q32 {

constexpr bool isWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool isWordChar(char c) {
    return isWordChar(static_cast<unsigned char>(c));
}

constexpr unsigned char asciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}
constexpr char asciiLower(char c) {
    return static_cast<char>(asciiLower(static_cast<unsigned char>(c)));
}

constexpr unsigned char asciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
constexpr char asciiUpper(char c) {
    return static_cast<char>(asciiUpper(static_cast<unsigned char>(c)));
}

// asciiLower on eight bytes at once.
constexpr std::uint64_t lowerAscii8(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t low7 = x & ~kHighBits;
    const std::uint64_t aboveZ = low7 + (0x7F - 'Z') * kOnes; // bit 7 set where > 'Z'
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;  // bit 7 set where >= 'A'
    const std::uint64_t upper = (fromA ^ aboveZ) & ~x & kHighBits;
    return x | (upper >> 2);
}

} // namespace q32
