// A set of short words compared without regard to ASCII case, made for the
// phrase completion's hot loop: one flat table probed in place that holds
// the first 8 lowered bytes of each word (most words are no longer), the
// rest kept end to end in one array of 8-byte groups; no allocation and no
// byte-by-byte work on a lookup.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace q32 {

class FoldedWordSet {
public:
    // Longest word taken, in bytes.
    static constexpr std::size_t kMaxWord = 255;

    FoldedWordSet();

    // Adds `word` unless the set holds one equal to it without regard to
    // ASCII case; true when it was added. A word longer than kMaxWord, or
    // empty, is never added.
    bool insert(std::string_view word);

    bool contains(std::string_view word) const;
    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t kMaxGroups = (kMaxWord + 7) / 8;

    struct Slot {
        std::uint64_t head = 0;  // the first 8 lowered bytes, zeros after a shorter word
        std::uint32_t tag = 0;   // length in the low byte (0: an empty slot), hash bits above
        std::uint32_t index = 0; // into rest_: where the word's later groups start
    };
    struct Folded {
        std::uint64_t groups[kMaxGroups];
        std::size_t length;
        std::uint64_t hash;
        std::uint32_t tag;
    };

    // The word lowered into 8-byte groups (the last padded with zeros).
    static void fold(std::string_view word, Folded& out);
    // The slot that holds the word, or the empty slot where it would go.
    std::size_t find(const Folded& word) const;
    void grow();

    std::vector<Slot> slots_;
    // The groups after the first of every word longer than 8 bytes; rest_[i]
    // is where those of the i-th word added start.
    std::vector<std::uint64_t> tails_;
    std::vector<std::size_t> rest_;
    std::size_t count_ = 0;
};

} // namespace q32
