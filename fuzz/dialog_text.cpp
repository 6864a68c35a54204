// The dialog text routines' byte work over anything typed or pasted: UTF-16
// with lone surrogates into a UTF-8 buffer of any size (whole characters
// only, the text's own start, never past the buffer), the character-boundary
// cut over any bytes, and the UTF-8 check against a decode and re-encode.
// fuzz-sources: search/utf8_text.cpp
#include "search/utf8_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

bool continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t bufferSize = input.ConsumeIntegralInRange<std::size_t>(0, 600);
    const std::size_t unitCount = input.ConsumeIntegralInRange<std::size_t>(0, 400);
    std::u16string units;
    for (std::size_t i = 0; i < unitCount && input.remaining_bytes() > 0; ++i)
        units += static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>());
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    // The field's text into the buffer, and all of it with room to spare.
    const std::string got = q32::dialogTextUtf8(units, bufferSize);
    const std::string whole = q32::dialogTextUtf8(units, units.size() * 3 + 2);
    if (bufferSize < 2 ? !got.empty() : got.size() > bufferSize - 1)
        __builtin_trap();
    if (!q32::isValidUtf8(got) || !q32::isValidUtf8(whole))
        __builtin_trap();
    if (whole.compare(0, got.size(), got) != 0)
        __builtin_trap(); // a start of the text
    // As much as fits: the next character of the text would not.
    if (bufferSize >= 2 && got.size() < whole.size()) {
        std::size_t next = got.size() + 1;
        while (next < whole.size() && continues(whole[next]))
            ++next;
        const std::size_t unitsTaken = std::min(units.size(), bufferSize - 1);
        if (next <= bufferSize - 1 && unitsTaken == units.size())
            __builtin_trap();
    }

    // The cut on raw bytes with any limit.
    const std::size_t limit = bufferSize;
    const std::size_t cut = q32::utf8PrefixLength(bytes, limit);
    if (bytes.size() <= limit ? cut != bytes.size()
                              : cut > limit || (cut > 0 && continues(bytes[cut])))
        __builtin_trap();
    for (std::size_t k = cut + 1; bytes.size() > limit && k <= limit; ++k)
        if (!continues(bytes[k]))
            __builtin_trap();

    // Valid UTF-8 survives a decode into UTF-16 and back unchanged.
    if (q32::isValidUtf8(bytes)) {
        std::u16string decoded;
        for (std::size_t i = 0; i < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                c = (c << 6) |
                    (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
            if (c >= 0x10000) {
                decoded += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                decoded += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                decoded += static_cast<char16_t>(c);
            }
            i += static_cast<std::size_t>(length);
        }
        if (q32::dialogTextUtf8(decoded, bytes.size() + 1) != bytes)
            __builtin_trap();
    }
    return 0;
}
