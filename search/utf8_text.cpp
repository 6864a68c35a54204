/*
 * Checks, cuts and converts UTF-8 byte by byte. isValidUtf8 decodes each sequence to reject bad
 * forms, and utf8PrefixLength steps back over continuation bytes to cut on a boundary.
 * dialogTextUtf8 pairs surrogates, encodes each code point with appendUtf8, then cuts the result
 * with utf8PrefixLength.
 */
#include "search/utf8_text.h"

#include <algorithm>

namespace q32 {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Encodes one code point in one to four bytes, chosen by its size; e.g. U+00E9 is below 0x800, so
// 0xC0|0x03 then 0x80|0x29 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence whose lead byte promises more bytes than remain is cut short.
        if (bytes.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if (!isContinuation(next))
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // least rejects overlong forms: C0 80 decodes to 0, which is under 0x80.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::size_t utf8PrefixLength(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit)
        return utf8.size();
    // The scan starts at the first byte past the limit: if that byte begins a character, the cut
    // at limit is whole. E.g. limit 3 over "a" and then a three-byte character steps n from 3 back
    // to 1.
    std::size_t n = limit;
    // Back to the start of the character that would be cut.
    while (n > 0 && isContinuation(static_cast<unsigned char>(utf8[n])))
        --n;
    return n;
}

std::string dialogTextUtf8(std::u16string_view units, std::size_t size) {
    if (size < 2)
        return {};
    std::size_t count = std::min(units.size(), size - 1);
    // A pair that straddles the unit limit is dropped whole, so no lone high surrogate is left at
    // the end.
    if (count > 0 && count < units.size() && isHighSurrogate(units[count - 1]) &&
        isLowSurrogate(units[count]))
        --count;
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    // Each unit can grow to three bytes, so the UTF-8 may exceed size - 1 and is cut again on a
    // character boundary.
    out.resize(utf8PrefixLength(out, size - 1));
    return out;
}

} // namespace q32
