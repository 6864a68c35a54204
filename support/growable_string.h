// Byte strings: GrowableString, the zero-terminated text most of the editor's
// text handling goes through, and TextBuffer, a fixed-size buffer a caller
// fills. Both hold raw bytes (the editor's UTF-8 or ANSI text, unchanged) and
// know nothing of characters wider than one byte; positions and lengths are
// byte counts. Allocation failures are never reported: the operation simply
// does not happen (see each function).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace q32 {

// A heap text: a byte buffer one larger than its text, for the terminator.
using HeapText = std::unique_ptr<char[]>;

// n bytes of source (up to its terminator when n is negative) copied into a
// new buffer of n + 1 bytes and terminated; null when source is null or the
// allocation fails.
HeapText duplicateText(const char* source, int n = -1);
// A new zero-filled buffer of n + 1 bytes; null when n is negative or the
// allocation fails.
HeapText allocateText(int n);

class GrowableString {
public:
    static constexpr std::uint32_t kDefaultGrowthStep = 64;

    // Empty: null text, nothing allocated.
    GrowableString() = default;
    // A copy of a zero-terminated text; capacity equals length. Null gives the
    // empty string.
    explicit GrowableString(const char* source);
    // A copy of source[first, last); capacity equals length.
    GrowableString(const char* source, std::uint32_t first, std::uint32_t last);
    // Copies take the bytes only: capacity equals length, growth step 64.
    GrowableString(const GrowableString& other);
    GrowableString& operator=(const GrowableString& other);
    // Moves take everything and leave the source empty.
    GrowableString(GrowableString&& other) noexcept;
    GrowableString& operator=(GrowableString&& other) noexcept;
    ~GrowableString() = default;

    // The bytes, zero-terminated; null for a string that never held text.
    const char* text() const { return text_.get(); }
    // The text, or "" when there is none: what goes to Qt or the editor.
    const char* textOrEmpty() const { return text_ ? text_.get() : ""; }
    std::string_view view() const { return {textOrEmpty(), length_}; }
    std::uint32_t length() const { return length_; }
    std::uint32_t capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }

    // Extra room added on each growth; it may double inside grow() and then
    // stays doubled. Long lists set it to 1000 right after construction.
    std::uint32_t growthStep() const { return growthStep_; }
    void setGrowthStep(std::uint32_t step) { growthStep_ = step > 0 ? step : 1; }

    // The byte at i, or NUL at and past the end.
    char charAt(std::size_t i) const { return i < length_ ? text_[i] : '\0'; }
    // Whether byte ch occurs in a non-empty text; the terminator counts, so
    // contains('\0') is true for every non-empty string.
    bool contains(char ch) const;

    // Adds n bytes of source (all of it when n is negative), preceded by the
    // separator byte when the string is not empty and separator is not NUL.
    // A null source changes nothing.
    void append(const char* source, int n = -1, char separator = '\0');
    // append("x", ' ') would take the blank as a byte count.
    void append(const char* source, char separator) = delete;
    // Replaces the text by n bytes of source (all of it when n is negative),
    // reusing the buffer when it is large enough.
    void assign(const char* source, int n = -1);
    // Inserts n bytes of source at position; nothing when source is null or
    // position is past the end.
    void insert(std::uint32_t position, const char* source, int n = -1);
    // Removes n bytes at position; when n < 1 or the range reaches the end,
    // the text is cut at position instead.
    void remove(std::uint32_t position, int n);
    // First position of needle at or after start, or -1 (also when start is
    // at or past the end). An empty needle is found at start.
    int find(std::string_view needle, std::uint32_t start = 0) const;
    // Replaces every occurrence of needle, going on after each inserted
    // replacement, so a replacement that holds the needle is not replaced
    // again. Returns the number of replacements.
    int replaceAll(std::string_view needle, std::string_view replacement);
    // count bytes from start (to the end when negative or too long); the empty
    // string with null text when start is at or past the end.
    GrowableString substring(std::uint32_t start, int count = -1) const;
    // a-z become A-Z in [start, start + count); every other byte stays.
    void toUpper(std::uint32_t start = 0, int count = -1);

    // Makes room for newLength bytes plus the growth step, first doubling the
    // step while six steps are less than newLength. False when the
    // allocation fails; the string is then unchanged (the step may have
    // doubled).
    bool grow(std::uint32_t newLength);

    // Hands the text to the caller and leaves the string empty.
    HeapText release();

private:
    // Whether p points into our own buffer.
    bool holds(const char* p) const;

    HeapText text_;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t growthStep_ = kDefaultGrowthStep;
};

// A fixed buffer of size + 1 bytes, created empty, for a caller to fill.
class TextBuffer {
public:
    explicit TextBuffer(int size);
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    ~TextBuffer() = default;

    // Null when the allocation failed.
    char* text() { return text_.get(); }
    const char* text() const { return text_.get(); }
    // The size asked for; 0 when the allocation failed.
    int size() const { return size_; }

private:
    HeapText text_;
    int size_ = 0;
};

} // namespace q32
