/*
 * Keeps heap byte strings. Free helpers copy or zero-allocate buffers with one extra byte for the
 * terminator. GrowableString holds text_ with length_ bytes in use and capacity_ bytes of room
 * before the terminator slot. Any change that can lengthen the text first checks the 32-bit limit,
 * then grows through grow(), then writes the bytes and a new terminator. A source that points into
 * the string's own buffer is first copied to a std::string, because growing or shifting would move
 * or overwrite it. A failed allocation in grow() leaves the string as it was. TextBuffer only owns
 * a zero-filled buffer and its size.
 */
#include "support/growable_string.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace q32 {
namespace {

// The limit on every length and capacity, so both fit the uint32_t fields; longer inputs are
// refused, not cut.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

// n bytes of room plus the terminator, uninitialised; null on failure.
HeapText allocateBytes(std::size_t n) {
    // nothrow turns an allocation failure into a null result instead of an exception; the extra
    // byte means capacity n gives n usable bytes.
    return HeapText(new (std::nothrow) char[n + 1]);
}

HeapText copyBytes(const char* source, std::size_t n) {
    HeapText copy = allocateBytes(n);
    if (copy) {
        std::memcpy(copy.get(), source, n);
        copy[n] = '\0';
    }
    return copy;
}

// A negative n means the source is zero-terminated and is measured.
std::size_t byteCount(const char* source, int n) {
    return n < 0 ? std::strlen(source) : static_cast<std::size_t>(n);
}

} // namespace

HeapText duplicateText(const char* source, int n) {
    if (!source)
        return nullptr;
    return copyBytes(source, byteCount(source, n));
}

HeapText allocateText(int n) {
    if (n < 0)
        return nullptr;
    // The trailing () zero-fills all n + 1 bytes, so the buffer reads as the empty string at once.
    return HeapText(new (std::nothrow) char[static_cast<std::size_t>(n) + 1]());
}

// ---- GrowableString: construction -------------------------------------------

GrowableString::GrowableString(const char* source) {
    if (!source)
        return;
    const std::size_t n = std::strlen(source);
    // A text over the 32-bit limit leaves the string empty, as a null source does.
    if (n > kMaxLength)
        return;
    text_ = copyBytes(source, n);
    if (text_)
        length_ = capacity_ = static_cast<std::uint32_t>(n);
}

GrowableString::GrowableString(const char* source, std::uint32_t first, std::uint32_t last) {
    if (!source || last < first)
        return;
    // The range is not checked against the source, so the caller must own source[first, last);
    // first == last still allocates and gives "" rather than null text.
    text_ = copyBytes(source + first, last - first);
    if (text_)
        length_ = capacity_ = last - first;
}

GrowableString::GrowableString(const GrowableString& other) {
    if (!other.text_)
        return;
    // Only length_ bytes are copied, not the spare capacity, and growthStep_ keeps its default.
    text_ = copyBytes(other.text_.get(), other.length_);
    if (text_)
        length_ = capacity_ = other.length_;
}

GrowableString& GrowableString::operator=(const GrowableString& other) {
    // Copy, then move-assign, so the target also ends with capacity equal to length and the
    // default growth step.
    if (this != &other)
        *this = GrowableString(other);
    return *this;
}

GrowableString::GrowableString(GrowableString&& other) noexcept
    : text_(std::move(other.text_)), capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)),
      growthStep_(std::exchange(other.growthStep_, kDefaultGrowthStep)) {}

GrowableString& GrowableString::operator=(GrowableString&& other) noexcept {
    if (this != &other) {
        text_ = std::move(other.text_);
        capacity_ = std::exchange(other.capacity_, 0);
        length_ = std::exchange(other.length_, 0);
        growthStep_ = std::exchange(other.growthStep_, kDefaultGrowthStep);
    }
    return *this;
}

HeapText GrowableString::release() {
    // Length and capacity go to zero with the buffer; growthStep_ is kept.
    length_ = capacity_ = 0;
    return std::move(text_);
}

// ---- GrowableString: queries ------------------------------------------------

bool GrowableString::holds(const char* p) const {
    // std::greater_equal and std::less_equal give a total order even for pointers into other
    // objects, where plain comparisons are unspecified; the upper bound includes the terminator
    // slot at text_ + capacity_.
    return text_ && std::greater_equal<const char*>()(p, text_.get()) &&
           std::less_equal<const char*>()(p, text_.get() + capacity_);
}

bool GrowableString::contains(char ch) const {
    if (!text_ || length_ == 0)
        return false;
    return ch == '\0' || std::memchr(text_.get(), ch, length_) != nullptr;
}

int GrowableString::find(std::string_view needle, std::uint32_t start) const {
    // Checking start first makes an empty needle at the end give -1 rather than a match at
    // length_.
    if (start >= length_)
        return -1;
    const std::size_t at = view().find(needle, start);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

GrowableString GrowableString::substring(std::uint32_t start, int count) const {
    if (start >= length_)
        return {};
    const std::uint32_t available = length_ - start;
    // A count longer than what remains is clipped: substring(2, 10) on "abcdef" gives "cdef".
    const std::uint32_t n =
        count < 0 ? available : std::min(available, static_cast<std::uint32_t>(count));
    return GrowableString(text_.get(), start, start + n);
}

// ---- GrowableString: changes ------------------------------------------------

bool GrowableString::grow(std::uint32_t newLength) {
    // A zero step counts as one so the doubling can progress. With step 64 and newLength 1000, 384
    // and 768 fall short, so the step becomes 256 (1536 >= 1000) and the capacity 1256; later
    // growths start from 256.
    std::uint64_t step = std::max<std::uint32_t>(growthStep_, 1);
    while (6 * step < newLength)
        step *= 2;
    // Fits: the loop stops once six steps reach newLength, itself 32-bit.
    growthStep_ = static_cast<std::uint32_t>(step);

    // Never smaller than the text it must keep: a call below the current
    // length still holds every byte.
    const std::uint64_t newCapacity = std::max<std::uint64_t>(newLength + step, length_);
    if (newCapacity > kMaxLength)
        return false;
    HeapText buffer = allocateBytes(newCapacity);
    if (!buffer)
        return false;
    if (text_)
        std::memcpy(buffer.get(), text_.get(), length_);
    // Terminating at the old length keeps the new buffer a valid string even when nothing was
    // copied because text_ was null.
    buffer[length_] = '\0';
    text_ = std::move(buffer);
    capacity_ = static_cast<std::uint32_t>(newCapacity);
    return true;
}

void GrowableString::append(const char* source, int n, char separator) {
    if (!source)
        return;
    const std::size_t count = byteCount(source, n);
    if (holds(source)) {
        // Bytes of our own text would not survive a growth.
        const std::string copy(source, count);
        append(copy.c_str(), static_cast<int>(count), separator);
        return;
    }
    // No separator goes before the first bytes: appending "a" then "b" with ' ' gives "a b".
    const bool separate = length_ > 0 && separator != '\0';
    const std::uint64_t newLength = std::uint64_t{length_} + (separate ? 1 : 0) + count;
    if (newLength > kMaxLength)
        return;
    // Using >= also makes a zero-byte append to a string with no buffer allocate one, so the text
    // becomes "" instead of staying null.
    if (newLength >= capacity_ && !grow(static_cast<std::uint32_t>(newLength)))
        return;
    char* end = text_.get() + length_;
    if (separate)
        *end++ = separator;
    std::memcpy(end, source, count);
    length_ = static_cast<std::uint32_t>(newLength);
    text_[length_] = '\0';
}

void GrowableString::assign(const char* source, int n) {
    const std::size_t count = source ? byteCount(source, n) : 0;
    if (count > kMaxLength)
        return;
    // The buffer is reused when it has room. memmove is used because source may lie inside that
    // same buffer. capacity_ > 0 rules out a string with no buffer.
    if (capacity_ > 0 && capacity_ >= count) {
        if (source)
            std::memmove(text_.get(), source, count);
        text_[count] = '\0';
        length_ = static_cast<std::uint32_t>(count);
        return;
    }
    // A null source with no buffer to reuse leaves null text and zero length.
    text_ = source ? copyBytes(source, count) : nullptr;
    length_ = capacity_ = text_ ? static_cast<std::uint32_t>(count) : 0;
}

void GrowableString::insert(std::uint32_t position, const char* source, int n) {
    if (!source || position > length_)
        return;
    const std::size_t count = byteCount(source, n);
    if (holds(source)) {
        // Moving the tail up would shift a source taken from our own text.
        const std::string copy(source, count);
        insert(position, copy.c_str(), static_cast<int>(count));
        return;
    }
    const std::uint64_t newLength = std::uint64_t{length_} + count;
    if (newLength > kMaxLength)
        return;
    if (newLength >= capacity_ && !grow(static_cast<std::uint32_t>(newLength)))
        return;
    char* at = text_.get() + position;
    // The + 1 moves the terminator along with the tail; with position == length_ only the
    // terminator moves, so this acts as an append.
    std::memmove(at + count, at, length_ - position + 1);
    std::memcpy(at, source, count);
    length_ = static_cast<std::uint32_t>(newLength);
}

void GrowableString::remove(std::uint32_t position, int n) {
    if (position >= length_)
        return;
    // The 64-bit sum keeps position + n from wrapping. On "abcdef", remove(2, 2) moves "ef" and
    // the terminator down to give "abef"; remove(2, 4) reaches the end, so the text is simply cut
    // to "ab".
    if (n >= 1 && std::uint64_t{position} + static_cast<std::uint64_t>(n) < length_) {
        const auto count = static_cast<std::uint32_t>(n);
        char* at = text_.get() + position;
        std::memmove(at, at + count, length_ - position - count + 1);
        length_ -= count;
    } else {
        length_ = position;
        text_[position] = '\0';
    }
}

int GrowableString::replaceAll(std::string_view needle, std::string_view replacement) {
    // An empty needle would be "found" and remove() would then cut the text:
    // treat it as never occurring.
    if (length_ == 0 || needle.empty())
        return 0;
    // Both may point into our own text, which every replacement rewrites.
    const std::string needleCopy(needle);
    const std::string replacementCopy(replacement);
    const auto replacementLength = static_cast<std::uint32_t>(replacementCopy.size());

    int count = 0;
    for (int at = find(needleCopy); at >= 0;
         at = find(needleCopy, static_cast<std::uint32_t>(at) + replacementLength)) {
        remove(static_cast<std::uint32_t>(at), static_cast<int>(needleCopy.size()));
        insert(static_cast<std::uint32_t>(at), replacementCopy.c_str(),
               static_cast<int>(replacementLength));
        ++count;
    }
    return count;
}

void GrowableString::toUpper(std::uint32_t start, int count) {
    if (start >= length_)
        return;
    const std::uint32_t available = length_ - start;
    const std::uint32_t n =
        count < 0 ? available : std::min(available, static_cast<std::uint32_t>(count));
    // Only a-z changes, so UTF-8 lead and continuation bytes, all 128 or above, pass through
    // untouched.
    for (char* p = text_.get() + start; p != text_.get() + start + n; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
}

// ---- TextBuffer ---------------------------------------------------------------

TextBuffer::TextBuffer(int size) : text_(allocateText(size)) {
    // size_ stays 0 when size is negative or the allocation fails, so size() tells a caller
    // whether text() can be used.
    if (text_) {
        text_[0] = '\0';
        size_ = size;
    }
}

// The moved-from buffer reports size 0 along with its null text.
TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : text_(std::move(other.text_)), size_(std::exchange(other.size_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        text_ = std::move(other.text_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

} // namespace q32
