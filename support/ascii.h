// Word characters and ASCII case on bytes. Words are made of the 63 ASCII
// characters 0-9, "_", A-Z and a-z wherever the editor speaks of them; case is
// folded for ASCII letters only, and every other byte is left as it is.
#pragma once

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

} // namespace q32
