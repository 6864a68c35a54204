// Completion of a find phrase from the words of open documents: while the
// user types a phrase at the end of a find combo box, its list offers the
// words that contain the phrase.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;

namespace q32 {

// Longest candidate, in bytes: a longer word is offered cut to this.
constexpr int kCandidateBytes = 77;

// Called as the user edits the combo's text. When that text is at least 3
// word characters long and the caret stands after it with nothing selected,
// the list is refilled with the candidates (sorted) and dropped down if it
// holds any; the text and caret are put back as they were. With
// currentFileOnly only the active view's document is searched, else every
// open document once.
void CompleteFindPhrase(QComboBox* combo, bool currentFileOnly);

// Words end to end in one buffer, in the order added.
class CandidateList {
public:
    void add(std::string_view word) {
        bytes_.append(word);
        ends_.push_back(bytes_.size());
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(bytes_).substr(start(i), ends_[i] - start(i));
    }
    std::vector<std::string> words() const;
    // The indices of the words in the list's order: without regard to ASCII
    // case, then by their bytes.
    std::vector<std::uint32_t> sortedOrder() const;

private:
    // Where word i starts in the buffer (and in any copy of it).
    std::size_t start(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }

    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// The candidates for a phrase in the order first met: for each match of the
// phrase (without regard to case) in each document searched, the word that
// holds it, from its start to its end or at most kCandidateBytes bytes; those
// shorter than the phrase, and those equal to an earlier one without regard
// to ASCII case, are left out. Empty for a phrase under 3 bytes or with a
// byte that is not a word character. The matches are found a stretch of
// `stretch` bytes at a time where the text allows; any stretch gives the
// same result.
constexpr long kPhraseStretch = 1 << 16;
CandidateList phraseCandidateList(std::string_view phrase, bool currentFileOnly,
                                  long stretch = kPhraseStretch);
std::vector<std::string> phraseCandidates(std::string_view phrase, bool currentFileOnly,
                                          long stretch = kPhraseStretch);

// The same, by the plain procedure: the editor's own case-blind search from
// match to match and a lookup in the list for each candidate. It gives the
// same result as phraseCandidates, slower; kept to show that they agree.
std::vector<std::string> phraseCandidatesPlain(std::string_view phrase, bool currentFileOnly);

// Sorts candidates as the list shows them: without regard to ASCII case,
// then by their bytes.
void sortCandidates(std::vector<std::string>& words);

} // namespace q32
