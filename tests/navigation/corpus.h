// Real files from this machine for the differential tests: C headers from
// /usr/include, read whole, in a fixed order.
#pragma once

#include <string>
#include <vector>

namespace q32::test {

struct CorpusFile {
    std::string path;
    std::string bytes;
};

// Headers under /usr/include (top level first, then the folders below, by
// path), skipping files larger than maxFileBytes, until about totalBytes are
// read.
std::vector<CorpusFile> headerCorpus(size_t totalBytes, size_t maxFileBytes = 400 * 1024);

// Words to look up in a corpus: `count` identifiers taken at an even spread
// from its text (common and rare ones alike), then a few that no header holds
// or holds in another case, and, with `phrases`, some with punctuation and
// blanks at their edges and some very common ones.
std::vector<std::string> corpusWords(const std::vector<CorpusFile>& corpus, size_t count,
                                     bool phrases = true);

} // namespace q32::test
