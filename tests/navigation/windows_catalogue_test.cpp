// The Windows API and C library catalogue as completion and call tips read it: its kinds,
// counts, order, repeats and the rows that must stand in it word for word.
#include "catalogue_entries.h"
#include "navigation/api_catalogues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {
namespace {

constexpr std::size_t kMainPartSize = 23371;
constexpr std::size_t kLibrarySize = 135;

std::vector<std::string_view> windowsEntries() {
    return test::catalogueEntries(WindowsCatalogue);
}

using test::headOf;

// The name a user types: the last word of the head ("clock" in "clock_t clock()").
std::string_view nameOf(std::string_view entry) {
    std::string_view head = headOf(entry);
    std::size_t blank = head.rfind(' ');
    return blank == std::string_view::npos ? head : head.substr(blank + 1);
}

bool isCapitalName(std::string_view entry) {
    return std::all_of(entry.begin(), entry.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::size_t indexOf(const std::vector<std::string_view>& entries, std::string_view row) {
    return std::find(entries.begin(), entries.end(), row) - entries.begin();
}

TEST(WindowsCatalogueData, HoldsTheExpectedNumberOfEachKind) {
    const auto entries = windowsEntries();
    ASSERT_EQ(entries.size(), kMainPartSize + kLibrarySize);

    std::map<std::string, std::size_t> counts;
    for (std::size_t i = 0; i < kMainPartSize; ++i) {
        std::string_view e = entries[i];
        if (e.find('(') != std::string_view::npos)
            ++counts["prototype"];
        else if (isCapitalName(e))
            ++counts["capital"];
        else
            ++counts["other"];
        EXPECT_FALSE(e.ends_with(";")) << e;
    }
    for (std::size_t i = kMainPartSize; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].ends_with(");")) << entries[i];
        EXPECT_EQ(headOf(entries[i]).find(' '), std::string_view::npos)
            << "no return type in the C library run: " << entries[i];
    }
    EXPECT_EQ(counts["capital"], 17865u);
    EXPECT_EQ(counts["other"], 2022u);
    EXPECT_EQ(counts["prototype"], 3484u);
}

TEST(WindowsCatalogueData, EntriesArePrintableAsciiWithinTheLengthLimit) {
    std::size_t longest = 0;
    for (std::string_view e : windowsEntries()) {
        ASSERT_FALSE(e.empty());
        EXPECT_NE(e.front(), ' ') << e;
        EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
            << e;
        longest = std::max(longest, e.size());
    }
    EXPECT_LE(longest, 162u);
    EXPECT_GT(longest, 100u);
}

// The main part is ascending apart from single entries that stand just before a name they
// begin with or that begins with theirs; the C library run is ascending but for one pair.
TEST(WindowsCatalogueData, OrderIsAscendingApartFromLocalExceptions) {
    const auto entries = windowsEntries();
    ASSERT_EQ(entries.size(), kMainPartSize + kLibrarySize);

    std::vector<std::pair<std::string_view, std::string_view>> exceptions;
    for (std::size_t i = 0; i + 1 < kMainPartSize; ++i) {
        std::string_view a = entries[i];
        std::string_view b = entries[i + 1];
        if (a <= b)
            continue;
        exceptions.emplace_back(a, b);
        // Every entry that b should precede stands just before it and is named after it
        // (or b is named after them, as "time" and "timeBeginPeriod").
        std::size_t first = i;
        while (first > 0 && entries[first - 1] > b)
            --first;
        EXPECT_LE(i - first, 2u) << "too many entries out of place before " << b;
        for (std::size_t j = first; j <= i; ++j) {
            std::string_view na = nameOf(entries[j]);
            std::string_view nb = nameOf(b);
            EXPECT_TRUE(na.starts_with(nb) || nb.starts_with(na)) << entries[j] << " before " << b;
        }
    }
    EXPECT_GE(exceptions.size(), 3u);
    EXPECT_LE(exceptions.size(), 21u);
    const std::pair<std::string_view, std::string_view> quoted[] = {
        {"ConvertLongToLargeInteger(LONG)", "ConvertLongToLargeInteger"},
        {"GetCharWidth32(HDC,UINT,UINT,LPINT)", "GetCharWidth(HDC,UINT,UINT,LPINT)"},
        {"time_t time(time_t* tp)", "timeBeginPeriod(UINT)"},
    };
    for (const auto& pair : quoted)
        EXPECT_NE(std::find(exceptions.begin(), exceptions.end(), pair), exceptions.end())
            << pair.first << " before " << pair.second;

    std::vector<std::string_view> library(entries.begin() + kMainPartSize, entries.end());
    std::size_t libraryExceptions = 0;
    for (std::size_t i = 0; i + 1 < library.size(); ++i)
        libraryExceptions += library[i] > library[i + 1];
    EXPECT_EQ(libraryExceptions, 1u);
    std::size_t strcspn = indexOf(library, "strcspn(const char* cs, const char* ct);");
    ASSERT_LT(strcspn + 1, library.size());
    EXPECT_EQ(library[strcspn + 1], "strcmp(const char* cs, const char* ct);");
}

// Repeated entries only ever stand next to each other: CONTEXT five times in a row.
TEST(WindowsCatalogueData, RepeatsStandTogether) {
    const auto entries = windowsEntries();
    std::map<std::string_view, std::size_t> lastSeen;
    std::size_t repeats = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto found = lastSeen.find(entries[i]);
        if (found != lastSeen.end()) {
            EXPECT_EQ(found->second + 1, i) << entries[i] << " repeated apart";
            ++repeats;
        }
        lastSeen[entries[i]] = i;
    }
    // The headers give a few more repeats than the 382 the catalogue has always had.
    EXPECT_NEAR(static_cast<double>(repeats), 382.0, 30.0);

    std::size_t first = indexOf(entries, "CONTEXT");
    ASSERT_LT(first + 5, entries.size());
    for (std::size_t i = first; i < first + 5; ++i)
        EXPECT_EQ(entries[i], "CONTEXT");
    EXPECT_NE(entries[first + 5], "CONTEXT");
}

TEST(WindowsCatalogueData, QuotedRowsStandWhereExpected) {
    const auto entries = windowsEntries();
    ASSERT_EQ(entries.size(), kMainPartSize + kLibrarySize);
    const std::vector<std::string_view> main(entries.begin(), entries.begin() + kMainPartSize);
    const std::vector<std::string_view> library(entries.begin() + kMainPartSize, entries.end());

    const char* const mainRows[] = {
        "AA_AUDIT_ALL",
        "HWND_TOPMOST",
        "WM_COMMAND",
        "HWND",
        "LPSTR",
        "RECT",
        "tagRECT",
        "LPSTREAM",
        "ComboBox_GetLBText",
        "TreeView_GetPrevSibling",
        "IDataObject_GetData",
        "NERR_DuplicateShare",
        "edt9",
        "psh12",
        "TCHAR",
        "AbortDoc(HDC)",
        "GlobalReAlloc(HGLOBAL,DWORD,UINT)",
        "CreateWindowEx(DWORD,LPCSTR,LPCSTR,DWORD,int,int,int,int,HWND,HMENU,HINSTANCE,LPVOID)",
        "AllocConsole(void)",
        "I_NsClientBindDone()",
        "EnlargedIntegerMultiply(LONG, LONG)",
        "printf(const char* szFormat, ...)",
        "strcpy(char* szCopyTo, const char* szSource)",
        "WindowFromPoint(POINT)",
        "abs(int n)",
    };
    for (std::string_view row : mainRows)
        EXPECT_LT(indexOf(main, row), main.size()) << row;
    EXPECT_EQ(main.back(), "yn(int n, double x)");

    // Exactly four prototypes put a return type before the name.
    std::vector<std::string_view> typedFirst;
    for (std::string_view e : main)
        if (headOf(e).find(' ') != std::string_view::npos && e.find('(') != std::string_view::npos)
            typedFirst.push_back(e);
    const std::vector<std::string_view> expectedTypedFirst = {
        "clock_t clock()",
        "div_t div(int nNumerator, int nDenominator)",
        "ldiv_t ldiv(long lNumerator, long lDenominator)",
        "time_t time(time_t* tp)",
    };
    EXPECT_EQ(typedFirst, expectedTypedFirst);

    // Exactly four end with a comment; the one for gets is cut off before its closing mark.
    std::vector<std::string_view> commented;
    for (std::string_view e : main)
        if (e.find("/*") != std::string_view::npos)
            commented.push_back(e);
    ASSERT_EQ(commented.size(), 4u);
    const std::string_view closedComments[] = {
        "strerror(int nError) /* NOTE: NOT an old name wrapper. */",
        "is_wctype(wint_t wc, wctype_t wctypeFlags) /* Obsolete! */",
        "strcoll(const char* sz1, const char* sz2) /* Compare using locale */",
    };
    for (std::string_view row : closedComments)
        EXPECT_NE(std::find(commented.begin(), commented.end(), row), commented.end()) << row;
    auto gets = std::find_if(commented.begin(), commented.end(),
                             [](std::string_view e) { return e.starts_with("gets("); });
    ASSERT_NE(gets, commented.end());
    EXPECT_EQ(gets->find("*/"), std::string_view::npos) << *gets;

    EXPECT_EQ(library.front(), "abort();");
    EXPECT_EQ(library[1], "abs(int n);");
    EXPECT_EQ(library.back(), "vsprintf(char* s, const char* format, va_list arg);");

    // Most C library names have a second, differently written prototype in the main part.
    std::size_t twins = 0;
    for (std::string_view row : library) {
        std::string_view name = nameOf(row);
        twins += std::any_of(main.begin(), main.end(), [name](std::string_view e) {
            return e.find('(') != std::string_view::npos && nameOf(e) == name;
        });
    }
    EXPECT_GE(twins, 120u);
}

} // namespace
} // namespace q32
