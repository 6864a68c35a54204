// Real C sources and headers from this machine for the benchmarks: the
// largest headers under /usr/include, copied into a temporary folder and, when
// they hold less than the size asked for, each repeated whole until they do.
#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace q32::bench {

struct RealCorpus {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` files of `totalBytes` in all (about), named as their sources with a
// number in front so that names stay apart.
inline void makeRealCorpus(RealCorpus& corpus, size_t count, std::uintmax_t totalBytes) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::uintmax_t, fs::path>> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             "/usr/include", fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::path& p = it->path();
        if (it->is_regular_file(ec) && (p.extension() == ".h" || p.extension() == ".c"))
            found.emplace_back(it->file_size(ec), p);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    found.resize(std::min(found.size(), count));
    // Each file once; then, while the set holds less than asked, the first
    // files a second time, and so on.
    std::vector<std::string> texts;
    for (const auto& f : found)
        texts.push_back(readAll(f.second.string()));
    std::vector<std::uintmax_t> repeats(texts.size(), 1);
    std::uintmax_t total = 0;
    for (const std::string& t : texts)
        total += t.size();
    for (size_t i = 0; total < totalBytes && !texts.empty(); i = (i + 1) % texts.size()) {
        if (texts[i].empty() && i + 1 == texts.size())
            break;
        ++repeats[i];
        total += texts[i].size();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string path = corpus.dir.path().toStdString() + "/" + std::to_string(i) + "_" +
                                 found[i].second.filename().string();
        std::ofstream out(path, std::ios::binary);
        for (std::uintmax_t r = 0; r < repeats[i]; ++r)
            out.write(texts[i].data(), static_cast<std::streamsize>(texts[i].size()));
        corpus.paths.push_back(path);
        corpus.bytes += texts[i].size() * repeats[i];
    }
}

// One file of real C text of about `bytes`: the largest headers one after another.
inline std::string makeBigCFile(const std::string& folder, std::uintmax_t bytes) {
    RealCorpus headers;
    makeRealCorpus(headers, 400, 0);
    const std::string path = folder + "/big.c";
    std::ofstream out(path, std::ios::binary);
    std::uintmax_t written = 0;
    while (written < bytes && !headers.paths.empty())
        for (const std::string& source : headers.paths) {
            const std::string text = readAll(source);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            written += text.size();
            if (written >= bytes)
                break;
        }
    return path;
}

} // namespace q32::bench
