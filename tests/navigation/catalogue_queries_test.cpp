/*
 * Tests how the query functions read the built-in catalogues, which are arrays of entries ended by
 * a null pointer. Completions collect each entry's head, the text before its first "(", whenever
 * that head holds the typed text with exact case; they keep catalogue order and repeats. A calltip
 * is the first entry whose name equals the word with case ignored, where the byte after the name
 * must end it. The last test opens views of several languages and checks which catalogue each view
 * and editor is given, with no catalogue for some languages.
 */
#include "navigation/catalogue_queries.h"

#include "catalogue_entries.h"
#include "frame_fixture.h"
#include "languages/language_setup.h"
#include "navigation/api_catalogues.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace q32::test {
namespace {

using namespace std::string_view_literals;

TEST(CatalogueQueries, CompletionsAreHeadsContainingThePrefixWithCase) {
    const auto window = catalogueCompletions(WindowsCatalogue, "Window");
    // Returns window.size() for a head that is absent, so the ASSERT_LT lines below prove each
    // head is present.
    const auto position = [&](std::string_view head) {
        return std::find(window.begin(), window.end(), head) - window.begin();
    };
    ASSERT_LT(position("CreateWindowEx"), static_cast<long>(window.size()));
    ASSERT_LT(position("WindowFromPoint"), static_cast<long>(window.size()));
    EXPECT_LT(position("CreateWindowEx"), position("WindowFromPoint")) << "catalogue order";
    for (std::string_view head : window) {
        EXPECT_NE(head.find("Window"), std::string_view::npos) << head;
        EXPECT_EQ(head.find('('), std::string_view::npos) << head;
    }
    // The same walk done plainly gives the same heads.
    std::vector<std::string_view> expected;
    // Builds the expected result by walking every entry and keeping heads that contain "Window",
    // so the completions must match it in order and with repeats.
    for (std::string_view entry : catalogueEntries(WindowsCatalogue))
        if (headOf(entry).find("Window") != std::string_view::npos)
            expected.push_back(headOf(entry));
    EXPECT_EQ(window, expected);

    const auto lower = catalogueCompletions(WindowsCatalogue, "window");
    // The prefix is matched with case kept: "window" does not find CreateWindowEx.
    EXPECT_EQ(std::find(lower.begin(), lower.end(), "CreateWindowEx"sv), lower.end());
    for (std::string_view head : lower)
        EXPECT_NE(head.find("window"), std::string_view::npos) << head;

    // A return type before the name: the head holds both words.
    const auto clock = catalogueCompletions(WindowsCatalogue, "clock");
    // The head runs up to "(", so a return type before the name stays in it.
    EXPECT_NE(std::find(clock.begin(), clock.end(), "clock_t clock"sv), clock.end());
    // Repeats stay for the caller to drop.
    const auto context = catalogueCompletions(WindowsCatalogue, "CONTEXT");
    // Duplicated heads are all returned; at least five entries have the head CONTEXT.
    EXPECT_GE(std::count(context.begin(), context.end(), "CONTEXT"sv), 5);

    // A null catalogue gives no completions instead of failing.
    EXPECT_TRUE(catalogueCompletions(nullptr, "Window").empty());
}

TEST(CatalogueQueries, CalltipNamesTheWholeWordWithCaseIgnored) {
    struct Case {
        Catalogue catalogue;
        std::string_view word;
        const char* entryStart; // null: no entry
    };
    const Case cases[] = {
        {WindowsCatalogue, "createwindowex", "CreateWindowEx(DWORD,LPCSTR"},
        {WindowsCatalogue, "CREATEWINDOWEX", "CreateWindowEx(DWORD,LPCSTR"},
        {WindowsCatalogue, "AbortDoc", "ABORTDOC"}, // the first entry naming it, in any case
        {WindowsCatalogue, "HWND_TOPMOST", "HWND_TOPMOST"},
        {WindowsCatalogue, "clock_t", "clock_t clock()"}, // a blank ends the name too
        {WindowsCatalogue, "NoSuchNameAnywhere", nullptr},
        {PhpCatalogue, "STRLEN", "strlen(string str) Get string length (int)"},
        {PhpCatalogue, "AUTH_TYPE", nullptr}, // "$AUTH_TYPE" begins with "$"
        {nullptr, "strlen", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        const char* entry = catalogueCalltip(c.catalogue, c.word);
        if (!c.entryStart) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        // Only the start of the returned entry is compared, since full entries run on with
        // parameters and notes.
        EXPECT_EQ(std::string_view(entry).substr(0, std::strlen(c.entryStart)), c.entryStart);
    }
    // The byte after the name must end it: CreateWindow is not CreateWindowEx,
    // and clock is not "clock_t clock()".
    const char* createWindow = catalogueCalltip(WindowsCatalogue, "CreateWindow");
    // The name must be followed by "(" or end the entry; a longer name such as CreateWindowEx does
    // not count as a match.
    EXPECT_TRUE(createWindow == nullptr ||
                std::string_view(createWindow).substr(0, 13) == "CreateWindow(" ||
                std::string_view(createWindow) == "CreateWindow")
        << createWindow;
    const char* clock = catalogueCalltip(WindowsCatalogue, "clock");
    // "clock" must not match "clock_t clock()", because "_" right after "clock" does not end the
    // name.
    EXPECT_TRUE(clock == nullptr || std::string_view(clock).rfind("clock_t", 0) != 0);
}

using CatalogueByLanguage = FrameFixture;

// The languages split three ways: the C family gets WindowsCatalogue, markup gets PhpCatalogue,
// and Python, SQL, Basic and plain text get none.
TEST_F(CatalogueByLanguage, EachViewGetsItsLanguagesCatalogue) {
    struct Case {
        const char* name;
        Catalogue expected;
    };
    const Case cases[] = {
        {"a.c", WindowsCatalogue},    {"a.h", WindowsCatalogue}, {"a.js", WindowsCatalogue},
        {"a.java", WindowsCatalogue}, {"a.php", PhpCatalogue},   {"a.html", PhpCatalogue},
        {"a.asp", PhpCatalogue},      {"a.xml", PhpCatalogue},   {"a.py", nullptr},
        {"a.sql", nullptr},           {"a.bas", nullptr},        {"a.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewWindow* view = open(makeFile(c.name, "x\n"));
        ASSERT_NE(view, nullptr);
        // catalogueForView reads the active view, which is the one just opened.
        EXPECT_EQ(catalogueForView(), c.expected);
        EXPECT_EQ(catalogueForEditor(view->editor()), c.expected);
    }
    // A null editor yields no catalogue.
    EXPECT_EQ(catalogueForEditor(nullptr), nullptr);
}

} // namespace
} // namespace q32::test
