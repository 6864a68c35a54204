#include "search/folded_word_set.h"

#include "support/ascii.h"

#include <bit>
#include <cstring>

namespace q32 {
namespace {

// Groups hold their bytes in memory order from the low end.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t group) {
    h = (h ^ group) * kMultiplier;
    return h ^ (h >> 29);
}

template <typename T> std::uint64_t load(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The `count` bytes (1 to 8) at p as the low bytes of a group, zeros above,
// reading nothing outside them: two loads that overlap where count is not a
// power of two.
std::uint64_t loadTail(const char* p, std::size_t count) {
    if (count >= 4) {
        if (count == 8)
            return load<std::uint64_t>(p);
        const std::uint64_t low = load<std::uint32_t>(p);
        const std::uint64_t high = load<std::uint32_t>(p + count - 4);
        return low | (high << (8 * (count - 4)));
    }
    if (count >= 2) {
        const std::uint64_t low = load<std::uint16_t>(p);
        const std::uint64_t high = load<std::uint16_t>(p + count - 2);
        return low | (high << (8 * (count - 2)));
    }
    return static_cast<unsigned char>(*p);
}

} // namespace

FoldedWordSet::FoldedWordSet() : slots_(1024) {}

void FoldedWordSet::fold(std::string_view word, Folded& out) {
    // The length goes into the hash, so that the padding cannot make two
    // words alike.
    std::uint64_t h = word.size();
    std::size_t g = 0;
    std::size_t i = 0;
    for (; i + 8 <= word.size(); i += 8, ++g) {
        out.groups[g] = lowerAscii8(load<std::uint64_t>(word.data() + i));
        h = mix(h, out.groups[g]);
    }
    if (i < word.size()) {
        out.groups[g] = lowerAscii8(loadTail(word.data() + i, word.size() - i));
        h = mix(h, out.groups[g]);
    }
    out.length = word.size();
    out.hash = h; // mix already brought the high bits down to the low ones

    out.tag = static_cast<std::uint32_t>(out.hash >> 32 & ~0xFFull) |
              static_cast<std::uint32_t>(word.size());
}

std::size_t FoldedWordSet::find(const Folded& word) const {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t groups = (word.length + 7) / 8;
    for (std::size_t i = static_cast<std::size_t>(word.hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.tag == 0)
            return i;
        if (slot.tag != word.tag || slot.head != word.groups[0])
            continue;
        if (groups == 1)
            return i;
        const std::uint64_t* stored = tails_.data() + rest_[slot.index];
        std::size_t g = 1;
        while (g < groups && stored[g - 1] == word.groups[g])
            ++g;
        if (g == groups)
            return i;
    }
}

bool FoldedWordSet::contains(std::string_view word) const {
    if (word.empty() || word.size() > kMaxWord)
        return false;
    Folded folded;
    fold(word, folded);
    return slots_[find(folded)].tag != 0;
}

bool FoldedWordSet::insert(std::string_view word) {
    if (word.empty() || word.size() > kMaxWord)
        return false;
    Folded folded;
    fold(word, folded);
    Slot& slot = slots_[find(folded)];
    if (slot.tag != 0)
        return false;
    slot.tag = folded.tag;
    slot.head = folded.groups[0];
    slot.index = static_cast<std::uint32_t>(rest_.size());
    rest_.push_back(tails_.size());
    tails_.insert(tails_.end(), folded.groups + 1, folded.groups + (folded.length + 7) / 8);
    // At most half full, so that probes stay short.
    if (++count_ * 2 > slots_.size())
        grow();
    return true;
}

void FoldedWordSet::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.tag == 0)
            continue;
        // Only some bits of the hash are kept: the word's groups give it
        // again (they are already lowered, and lowering twice changes nothing).
        const std::size_t length = slot.tag & 0xFF;
        std::uint64_t bytes[kMaxGroups];
        bytes[0] = slot.head;
        const std::uint64_t* tail = tails_.data() + rest_[slot.index];
        for (std::size_t g = 1; g < (length + 7) / 8; ++g)
            bytes[g] = tail[g - 1];
        Folded folded;
        fold({reinterpret_cast<const char*>(bytes), length}, folded);
        std::size_t i = static_cast<std::size_t>(folded.hash) & mask;
        while (slots_[i].tag != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace q32
