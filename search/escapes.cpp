#include "search/escapes.h"
#include "support/ascii.h"

namespace q32 {
namespace {

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of one character of a \x run: hex digits as usual, the other
// letters as 0.
unsigned hexValue(char c) {
    c = asciiLower(c);
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return 0;
}

// The byte a single-character escape stands for, or -1.
int simpleEscape(char c) {
    switch (asciiLower(c)) {
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '\\':
        return '\\';
    case 'a':
        return 0x07;
    case 'b':
        return 0x08;
    case 'f':
        return 0x0C;
    case 'n':
        return 0x0A;
    case 'r':
        return 0x0D;
    case 't':
        return 0x09;
    case 'v':
        return 0x0B;
    default:
        return -1;
    }
}

} // namespace

void TranslateEscapes(char* destination, const char* source) {
    char* out = destination;
    const char* in = source;
    while (*in) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        const char next = in[1];
        if (const int byte = next ? simpleEscape(next) : -1; byte >= 0) {
            *out++ = static_cast<char>(byte);
            in += 2;
        } else if (asciiLower(next) == 'x') {
            in += 2;
            unsigned char value = 0;
            while (isAsciiAlnum(*in))
                value = static_cast<unsigned char>((value << 4) + hexValue(*in++));
            if (value != 0)
                *out++ = static_cast<char>(value);
        } else {
            *out++ = *in++; // the backslash; what follows is read as usual
        }
    }
    *out = '\0';
}

} // namespace q32
