// Finding a phrase of ASCII word characters in a document's bytes without
// regard to ASCII case, sixteen bytes at a time.
#pragma once

#include <string>
#include <string_view>

namespace q32 {

class PhraseScanner {
public:
    // phrase: ASCII bytes only (word characters in practice), not empty.
    explicit PhraseScanner(std::string_view phrase);

    struct Result {
        long match;    // first match wholly made of ASCII bytes before `stop`, or -1
        long nonAscii; // first byte >= 0x80 at or after `from`, or the limit
    };
    // Scans bytes[from, limit) up to its first byte outside ASCII: the first
    // position there where the phrase stands (its bytes equal to the phrase's
    // after lowering A-Z), or where the ASCII run ends.
    Result scan(const char* bytes, long from, long limit) const;

    std::size_t size() const { return folded_.size(); }

private:
    bool matchesAt(const char* p) const;

    std::string folded_;
};

// The first byte >= 0x80 in bytes[from, limit), or limit.
long findNonAscii(const char* bytes, long from, long limit);

} // namespace q32
