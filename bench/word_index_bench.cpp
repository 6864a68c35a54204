// The word index over about 1 MB of C-like source text: building it with its
// first query (which sorts), and prefix queries on the sorted index.
#include "support/word_index.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Deterministic source text: functions and statements over a vocabulary of a
// few thousand identifiers in camelCase, PascalCase, snake_case and
// UPPER_CASE, with keywords, numbers and punctuation glued to the words the
// way a blank-separated split of real code leaves them ("name(int", "x;").
class SourceGenerator {
public:
    std::string text(std::size_t bytes) {
        buildVocabulary();
        std::string out;
        out.reserve(bytes + 256);
        while (out.size() < bytes)
            function(out);
        return out;
    }

private:
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::size_t pick(std::size_t n) { return next() % n; }
    const std::string& identifier() {
        // Skewed: a few names are used far more often than the rest.
        const std::size_t n = vocabulary_.size();
        return vocabulary_[std::min(pick(n), pick(n))];
    }

    void buildVocabulary() {
        static const char* const parts[] = {
            "get",  "set",   "value",  "buffer", "length", "index", "count", "text",
            "line", "view",  "window", "handle", "file",   "name",  "path",  "list",
            "item", "node",  "next",   "prev",   "first",  "last",  "size",  "data",
            "read", "write", "open",   "close",  "find",   "match", "word",  "char",
            "pos",  "start", "end",    "style",  "token",  "parse", "key",   "map",
        };
        const std::size_t n = std::size(parts);
        for (int i = 0; i < 4000; ++i) {
            const std::string a = parts[pick(n)], b = parts[pick(n)], c = parts[pick(n)];
            const auto capital = [](std::string s) {
                s[0] = static_cast<char>(s[0] - 'a' + 'A');
                return s;
            };
            const auto upper = [](std::string s) {
                for (char& ch : s)
                    ch = static_cast<char>(ch - 'a' + 'A');
                return s;
            };
            switch (i % 4) {
            case 0:
                vocabulary_.push_back(a + capital(b));
                break;
            case 1:
                vocabulary_.push_back(capital(a) + capital(b) + capital(c));
                break;
            case 2:
                vocabulary_.push_back(a + "_" + b);
                break;
            default:
                vocabulary_.push_back(upper(a) + "_" + upper(b));
                break;
            }
        }
    }

    void function(std::string& out) {
        static const char* const types[] = {"int",    "char*",  "void",  "long",
                                            "size_t", "struct", "const", "unsigned"};
        out += types[pick(std::size(types))];
        out += ' ';
        out += identifier();
        out += "(int ";
        out += identifier();
        out += ", const char* ";
        out += identifier();
        out += ")\n{\n";
        const std::size_t statements = 3 + pick(12);
        for (std::size_t i = 0; i < statements; ++i)
            statement(out);
        out += "}\n\n";
    }

    void statement(std::string& out) {
        out += "    ";
        switch (pick(5)) {
        case 0:
            out += "if (" + identifier() + " == " + std::to_string(pick(100)) + ")\n        ";
            out += "return " + identifier() + ";\n";
            break;
        case 1:
            out += identifier() + " = " + identifier() + "(" + identifier() + ", " + identifier() +
                   ");\n";
            break;
        case 2:
            out += "for (int i = 0; i < " + identifier() + "; ++i)\n        ";
            out += identifier() + "[i] = " + identifier() + "->" + identifier() + ";\n";
            break;
        case 3:
            out += "/* " + identifier() + " " + identifier() + " " + identifier() + " */\n";
            break;
        default:
            out += identifier() + "." + identifier() + " += " + std::to_string(pick(1000)) + ";\n";
            break;
        }
    }

    std::uint32_t state_ = 12345;
    std::vector<std::string> vocabulary_;
};

const std::string& sourceText() {
    static const std::string text = SourceGenerator().text(1 << 20);
    return text;
}

// setText and the query word completion makes: every word, without case. The
// first query sorts both orders.
void BM_SetTextAndFirstQuery(benchmark::State& state) {
    const std::string& text = sourceText();
    q32::WordIndex index;
    for (auto _ : state) {
        index.setText(text);
        q32::GrowableString all = index.nearestWords("", 0, {.ignoreCase = true});
        benchmark::DoNotOptimize(all.text());
    }
    state.counters["words"] = index.count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SetTextAndFirstQuery)->Unit(benchmark::kMillisecond);

// Prefix queries on the sorted index, with and without case.
void BM_NearestWordsPrefix(benchmark::State& state) {
    static const char* const prefixes[] = {"get", "Set", "wor", "BUF", "x", "read_", "zz"};
    const bool ignoreCase = state.range(0) != 0;
    q32::WordIndex index;
    index.setText(sourceText());
    index.nearestWords("", 0); // sort outside the timing
    std::size_t i = 0;
    std::int64_t resultBytes = 0;
    for (auto _ : state) {
        const char* prefix = prefixes[i++ % std::size(prefixes)];
        q32::GrowableString found =
            index.nearestWords(prefix, static_cast<int>(std::char_traits<char>::length(prefix)),
                               {.ignoreCase = ignoreCase});
        resultBytes += found.length();
        benchmark::DoNotOptimize(found.text());
    }
    state.counters["resultBytes/query"] = benchmark::Counter(
        static_cast<double>(resultBytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NearestWordsPrefix)
    ->ArgName("ignoreCase")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// Every word in the case-insensitive order, on an index already sorted.
void BM_NearestWordsAllSorted(benchmark::State& state) {
    q32::WordIndex index;
    index.setText(sourceText());
    index.nearestWords("", 0);
    for (auto _ : state) {
        q32::GrowableString all = index.nearestWords("", 0, {.ignoreCase = true});
        benchmark::DoNotOptimize(all.text());
    }
}
BENCHMARK(BM_NearestWordsAllSorted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
