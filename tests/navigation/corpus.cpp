/*
 * Builds a corpus from C headers under /usr/include and samples lookup words from it. headerCorpus
 * walks the tree and puts the top-level headers first, then the deeper ones, each group sorted by
 * path. It then reads whole files until a byte budget is reached. corpusWords cuts that text into
 * runs of bytes that isWordByte accepts, picks an evenly spaced sample with repeats skipped, and
 * appends fixed extras.
 */
#include "corpus.h"

#include "navigation/line_classifiers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace q32::test {

std::vector<CorpusFile> headerCorpus(size_t totalBytes, size_t maxFileBytes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> top, below;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it("/usr/include", fs::directory_options::skip_permission_denied, error),
         end;
         it != end; it.increment(error)) {
        // Any error from the walk ends it, and the paths gathered so far are still used.
        if (error)
            break;
        if (!it->is_regular_file(error) || it->path().extension() != ".h")
            continue;
        (it.depth() == 0 ? top : below).push_back(it->path());
    }
    std::sort(top.begin(), top.end());
    std::sort(below.begin(), below.end());
    top.insert(top.end(), below.begin(), below.end());

    std::vector<CorpusFile> corpus;
    size_t total = 0;
    for (const fs::path& path : top) {
        // The budget is checked before each read, so the total can overshoot by up to one file:
        // with 80 KiB asked and 32 KiB allowed per file, a file read at 79 KiB brings it near 111
        // KiB.
        if (total >= totalBytes)
            break;
        const auto size = fs::file_size(path, error);
        // Empty files, oversized files and files whose size cannot be read are skipped and do not
        // count toward the budget.
        if (error || size == 0 || size > maxFileBytes)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        total += bytes.size();
        corpus.push_back({path.string(), std::move(bytes)});
    }
    return corpus;
}

std::vector<std::string> corpusWords(const std::vector<CorpusFile>& corpus, size_t count,
                                     bool phrases) {
    std::vector<std::string> identifiers;
    for (const CorpusFile& file : corpus) {
        const std::string& s = file.bytes;
        for (size_t i = 0; i < s.size();) {
            if (!isWordByte(static_cast<unsigned char>(s[i]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && isWordByte(static_cast<unsigned char>(s[j])))
                ++j;
            identifiers.push_back(s.substr(i, j - i));
            i = j;
        }
    }
    std::vector<std::string> words;
    // The stride is never 0. For example, 1000 identifiers and count 20 give step 50, so indexes
    // 25, 75, ... 975 are taken; with fewer identifiers than count, the step is 1 from index 0.
    const size_t step = std::max<size_t>(1, identifiers.size() / std::max<size_t>(1, count));
    // Repeats are skipped rather than replaced, so fewer than count sampled words can come back.
    for (size_t i = step / 2; i < identifiers.size() && words.size() < count; i += step)
        if (std::find(words.begin(), words.end(), identifiers[i]) == words.end())
            words.push_back(identifiers[i]);
    for (const char* extra : {"int", "define", "size_t", "quillet_none", "Int", "DEFINE"})
        words.push_back(extra);
    if (phrases)
        for (const char* extra :
             {"_", "x", "NULL", "struct", "(void", "int *", "->", " ", "*/", "x ", "#"})
            words.push_back(extra);
    return words;
}

} // namespace q32::test
