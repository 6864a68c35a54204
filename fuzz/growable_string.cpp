// The growable string under any sequence of its operations, mirrored on a
// plain std::string: the bytes, the length, the terminator and the results
// always agree, also when a source lies inside the string itself.
// fuzz-sources: support/growable_string.cpp
#include "support/growable_string.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

namespace {

// The loop stops once the model reaches 1 << 16 = 65536 bytes, so replaceAll, copies and searches
// stay short on long inputs.
constexpr size_t kMaxModel = 1 << 16;

// A null text is allowed only while the model is empty, and the terminator is checked only when
// storage exists.
void check(const q32::GrowableString& s, const std::string& model) {
    if (s.view() != model || s.length() != model.size() || s.capacity() < s.length() ||
        (s.text() && s.text()[s.length()] != '\0') || (!s.text() && !model.empty()))
        __builtin_trap();
}

// The model of replaceAll: every occurrence, going on after each inserted
// replacement.
int replaceAllIn(std::string& model, const std::string& needle, const std::string& replacement) {
    // An empty needle would match at every position without end, so both an empty needle and an
    // empty model count zero replacements.
    if (model.empty() || needle.empty())
        return 0;
    int count = 0;
    // The next search starts just after the inserted replacement, so a needle inside a replacement
    // is never matched again. Example: model "aa", needle "a", replacement "ab": at 0 gives "aba";
    // the search from 2 finds 'a' and gives "abab"; then 2 + 2 = 4 is not below size 4, so the
    // count is 2.
    for (size_t at = model.find(needle); at != std::string::npos && at < model.size();
         at = at + replacement.size() < model.size() ? model.find(needle, at + replacement.size())
                                                     : std::string::npos) {
        model.replace(at, needle.size(), replacement);
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    q32::GrowableString s;
    std::string model;
    while (input.remaining_bytes() > 0 && model.size() < kMaxModel) {
        const int op = input.ConsumeIntegralInRange<int>(0, 10);
        // A source: outside bytes, or a piece of the string's own text.
        const bool own = input.ConsumeBool() && !model.empty();
        std::string outside = input.ConsumeRandomLengthString(32);
        // An own source points into s's text at from, so each operation is also tried with a
        // source that aliases the string it changes.
        const size_t from = own ? input.ConsumeIntegralInRange<size_t>(0, model.size() - 1) : 0;
        const char* source = own ? s.text() + from : outside.c_str();
        const std::string sourceModel = own ? model.substr(from) : outside;
        // n of -1 means up to the source's NUL, which bytes models with c_str(). Example:
        // sourceModel "ab\0c" with n -1 gives bytes "ab".
        const int n = input.ConsumeIntegralInRange<int>(-1, int(sourceModel.size()));
        const std::string bytes =
            n < 0 ? std::string(sourceModel.c_str()) : sourceModel.substr(0, size_t(n));
        // Positions reach two past the end, so out-of-range arguments are exercised too.
        const auto position = input.ConsumeIntegralInRange<std::uint32_t>(0, model.size() + 2);
        switch (op) {
        case 0: {
            const char separator = input.ConsumeBool() ? input.ConsumeIntegral<char>() : '\0';
            s.append(source, n, separator);
            // The separator goes between old and new text only when the string already holds text
            // and the separator is not NUL.
            if (!model.empty() && separator != '\0')
                model += separator;
            model += bytes;
            break;
        }
        case 1:
            s.assign(source, n);
            model = bytes;
            break;
        case 2:
            s.insert(position, source, n);
            // An insert past the end leaves the model unchanged.
            if (position <= model.size())
                model.insert(position, bytes);
            break;
        case 3: {
            const int count = input.ConsumeIntegralInRange<int>(-2, 40);
            s.remove(position, count);
            // A count below 1, or one reaching the end, cuts the text at position. Example:
            // "abcdef" at 2 with count 10 or 0 becomes "ab".
            if (position < model.size()) {
                if (count >= 1 && position + size_t(count) < model.size())
                    model.erase(position, size_t(count));
                else
                    model.resize(position);
            }
            break;
        }
        case 4: {
            const int at = s.find(bytes, position);
            // A start at or past the end answers -1 even for an empty needle, where
            // std::string::find would return the size.
            const size_t want =
                position >= model.size() ? std::string::npos : model.find(bytes, position);
            if (at != (want == std::string::npos ? -1 : int(want)))
                __builtin_trap();
            break;
        }
        case 5: {
            const std::string replacement = input.ConsumeRandomLengthString(8);
            if (s.replaceAll(bytes, replacement) != replaceAllIn(model, bytes, replacement))
                __builtin_trap();
            break;
        }
        case 6: {
            const int count = input.ConsumeIntegralInRange<int>(-1, 40);
            const q32::GrowableString part = s.substring(position, count);
            check(part,
                  position >= model.size()
                      ? std::string()
                      : model.substr(position, count < 0 ? std::string::npos : size_t(count)));
            break;
        }
        case 7: {
            const int count = input.ConsumeIntegralInRange<int>(-1, 40);
            s.toUpper(position, count);
            if (position < model.size()) {
                const size_t end =
                    count < 0 ? model.size() : std::min(model.size(), position + size_t(count));
                for (size_t i = position; i < end; ++i)
                    if (model[i] >= 'a' && model[i] <= 'z')
                        model[i] = char(model[i] - 'a' + 'A');
            }
            break;
        }
        case 8:
            s.grow(input.ConsumeIntegralInRange<std::uint32_t>(0, 4096));
            break;
        case 9: {
            const char c = input.ConsumeIntegral<char>();
            // Any non-empty text counts as containing NUL, because its terminator is counted.
            if (s.contains(c) !=
                (!model.empty() && (c == '\0' || model.find(c) != std::string::npos)))
                __builtin_trap();
            if (s.charAt(position) != (position < model.size() ? model[position] : '\0'))
                __builtin_trap();
            break;
        }
        case 10: {
            // Copy construction, move construction and move assignment are each checked against
            // the same model.
            q32::GrowableString copy(s);
            check(copy, model);
            q32::GrowableString moved(std::move(copy));
            check(moved, model);
            s = std::move(moved);
            break;
        }
        }
        check(s, model);
    }
    return 0;
}
