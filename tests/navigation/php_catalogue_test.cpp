// The PHP catalogue as completion and call tips read it: its kinds, counts, order and form.
#include "catalogue_entries.h"
#include "navigation/api_catalogues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {
namespace {

// Fetches the PHP catalogue as a list of entries through the shared test helper, and each test
// calls it afresh.
std::vector<std::string_view> phpEntries() {
    return test::catalogueEntries(PhpCatalogue);
}

using test::headOf;

// An entry is a variable when it starts with "$"; the empty check keeps front() from being read on
// an empty view.
bool isVariable(std::string_view entry) {
    return !entry.empty() && entry.front() == '$';
}

// Compares the entries as unsigned bytes, so any byte above 0x7f sorts after ASCII rather than
// before it, as a signed char comparison would place it.
bool bytesLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

TEST(PhpCatalogue, HoldsTheExpectedNumberOfEachKind) {
    const auto entries = phpEntries();
    size_t variables = 0;
    size_t functions = 0;
    size_t methods = 0;
    size_t constructors = 0;
    // Each entry counts as exactly one of variable or function, and methods and constructors are
    // subsets of functions, so 41 + 2889 = 2930.
    for (std::string_view entry : entries) {
        if (isVariable(entry)) {
            ++variables;
            continue;
        }
        ++functions;
        // A method is a function whose head holds "->", as in "DomAttribute->name".
        if (headOf(entry).find("->") != std::string_view::npos)
            ++methods;
        // A constructor is a function row whose bracketed return type is "new", as in
        // "SWFbutton(void) Creates a new Button. (new)".
        if (entry.ends_with(" (new)"))
            ++constructors;
    }
    EXPECT_EQ(entries.size(), 2930u);
    EXPECT_EQ(variables, 41u);
    EXPECT_EQ(functions, 2889u);
    EXPECT_EQ(methods, 193u);
    EXPECT_EQ(constructors, 13u);
}

TEST(PhpCatalogue, IsStrictlyAscendingByUnsignedBytes) {
    const auto entries = phpEntries();
    ASSERT_FALSE(entries.empty());
    // Each neighbouring pair must rise strictly, so a repeated entry also fails here.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_TRUE(bytesLess(entries[i - 1], entries[i]))
            << "entry " << i << " \"" << entries[i] << "\" does not sort after \"" << entries[i - 1]
            << "\"";
}

TEST(PhpCatalogue, KeepsTheFixedRowsWhereTheyBelong) {
    const auto entries = phpEntries();
    // At least 42 entries are needed so that indexes 40 and 41 below stay in range.
    ASSERT_GE(entries.size(), 42u);
    EXPECT_EQ(entries.front(), "$AUTH_TYPE");
    EXPECT_EQ(entries.back(),
              "zip_read(resource zip) Read Next Entry in a Zip File Archive (resource)");
    // The variables come first, as "$" sorts before every name.
    EXPECT_EQ(entries[40], "$php_errormsg");
    // With 41 variables at indexes 0 to 40, index 41 must be the first function.
    EXPECT_FALSE(isVariable(entries[41]));

    // These rows must each appear word for word somewhere in the catalogue; they include an empty
    // return type "()" and a deprecated method carrying HTML escapes.
    const char* const rows[] = {
        "$_COOKIE",
        "$_ENV",
        "$_FILES",
        "$_GET",
        "$_POST",
        "$_REQUEST",
        "$_SERVER",
        "$_SESSION",
        "$argc",
        "$argv",
        "DomAttribute->name(void) Returns name of attribute (bool)",
        "SWFbutton(void) Creates a new Button. (new)",
        "aggregation_info(?) Alias for aggregate_info() (?)",
        "array_push(array array, mixed var [, mixed ...]) Push one or more elements onto the end "
        "of array (int)",
        "mysql_connect([string server [, string username [, string password [, bool new_link [, "
        "int client_flags]]]]]) Open a connection to a MySQL Server (resource)",
        "strlen(string str) Get string length (int)",
        "fdf_get_flags(void) Gets the flags of a field ()",
        "DomDocument->add_root [deprecated](string name) >DomDocument-&#62;add_root "
        "[deprecated]&nbsp;--&nbsp; Adds a root node (resource)",
    };
    for (const char* row : rows)
        EXPECT_NE(std::find(entries.begin(), entries.end(), std::string_view(row)), entries.end())
            << "missing: " << row;
}

TEST(PhpCatalogue, EveryEntryHasTheFormReadersRelyOn) {
    // The empty string and the spelling "ressource" are accepted because entries in the data carry
    // them as they stand.
    static const std::set<std::string> returnTypes = {
        "int", "bool",  "string", "void",   "array", "resource",  "object",   "mixed",
        "?",   "float", "new",    "number", "",      "ressource", "exception"};
    static const std::regex variable(R"(\$[A-Za-z_][A-Za-z0-9_]*)");
    static const std::regex name(
        R"([A-Za-z_][A-Za-z0-9_]*(->[A-Za-z_][A-Za-z0-9_]*)?( \[deprecated\])?)");
    // name "(" parameters ")" " " description " (" return type ")"
    static const std::regex function(R"([^(]+\(.*\) .+ \(([^()]*)\))");

    size_t longest = 0;
    for (std::string_view entry : phpEntries()) {
        const std::string text(entry);
        longest = std::max(longest, text.size());
        EXPECT_FALSE(text.empty());
        // Only bytes 0x20 to 0x7e pass, so tabs, newlines and any non-ASCII byte fail.
        const bool printable =
            std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
        EXPECT_TRUE(printable) << "not printable ASCII: " << text;
        EXPECT_NE(text.front(), ' ') << text;
        if (isVariable(entry)) {
            EXPECT_TRUE(std::regex_match(text, variable)) << text;
            continue;
        }
        // The head must be a plain name, optionally followed by "->member" and then "
        // [deprecated]".
        EXPECT_TRUE(std::regex_match(std::string(headOf(entry)), name)) << text;
        std::smatch parts;
        if (std::regex_match(text, parts, function))
            EXPECT_TRUE(returnTypes.count(parts[1].str())) << "return type of: " << text;
        else
            ADD_FAILURE() << "not of the function form: " << text;
    }
    EXPECT_LE(longest, 317u);
}

} // namespace
} // namespace q32
