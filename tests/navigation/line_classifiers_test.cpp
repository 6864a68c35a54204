// The two line classifiers as pure functions: tables of lines, with the word
// at its first place in the line unless a column is given.
#include "navigation/line_classifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q32::test {
namespace {

struct HeadCase {
    std::string text;
    std::string word;
    bool definition; // isFunctionHead(..., 0)
    bool prototype;  // isFunctionHead(..., 1)
    long column = -1;
};

long columnOf(const std::string& text, const std::string& word, long column) {
    return column >= 0 ? column : static_cast<long>(text.find(word));
}

TEST(LineClassifiers, FunctionHeads) {
    const std::vector<HeadCase> cases = {
        // Definition heads, and the list that goes on to the next line.
        {"int foo(int a)", "foo", true, false},
        {"int foo(int a) {", "foo", true, false},
        {"static int *foo(void)", "foo", true, false},
        {"void Cls::foo(int a, char *b) /* note */", "foo", true, false},
        {"List<int> foo(const std::vector<int>& v)", "foo", true, false},
        {"int foo(int a,", "foo", true, true},
        {"int foo(int (*f)(int, char), int n[4])", "foo", true, false},
        {"int foo (int a)\t", "foo", true, false},
        {"int foo /* c */ (int a)", "foo", true, false},
        // Prototypes end in ";".
        {"int foo(int a);", "foo", false, true},
        {"extern int foo(int a) ;", "foo", false, true},
        {"int foo(int a) /* ; */", "foo", true, true},
        // Open lists must end in ","; other words, "=", strings and "$" reject.
        {"int foo(", "foo", false, false},
        {"int foo(int a", "foo", false, false},
        {"int foo() const", "foo", false, false},
        {"int foo(int a = 0)", "foo", false, false},
        {"int foo(\"s\")", "foo", false, false},
        {"int foo($a)", "foo", false, false},
        {"int foo", "foo", false, false},
        {"int foo bar(int a)", "foo", false, false},
        {"int foo[3];", "foo", false, false},
        // Calls: rejected unless a prototype is asked for.
        {"x = foo(1);", "foo", false, false},
        {"a.foo(1);", "foo", false, false},
        {"    foo(1);", "foo", false, true},
        {"return foo(x);", "foo", false, true},
        {"if (foo(x)) {", "foo", false, false},
        // Judged from the last ";" before the word on.
        {"a; foo(1)", "foo", true, false},
        {"x = 1; int foo(int a)", "foo", true, false},
        // After the list only blanks, "{" and ";" may follow.
        {"int foo(int a) x", "foo", false, false},
        {"int foo(int a)) ", "foo", false, false},
        {"int foo(int a) {}", "foo", false, false},
        // Comments: "/*" and "//" open one, "*/" closes; a stray "*/" hides the rest.
        {"int foo(int a) */ garbage", "foo", true, false},
        {"int foo(int a) /* x */ y", "foo", false, false},
        {"int foo(int a) // y", "foo", true, false},
        // The word itself may be anything; only its length counts.
        {"int foo(int a)", "FOO", true, false, 4},
    };
    for (const HeadCase& c : cases) {
        const long column = columnOf(c.text, c.word, c.column);
        EXPECT_EQ(isFunctionHead(c.text, c.word, column, 0), c.definition) << c.text;
        EXPECT_EQ(isFunctionHead(c.text, c.word, column, 1), c.prototype) << c.text;
    }
}

struct DeclarationCase {
    std::string text;
    std::string word;
    bool declaration;
    long column = -1;
};

TEST(LineClassifiers, VariableDeclarations) {
    const std::vector<DeclarationCase> cases = {
        {"int count = 0;", "count", true},
        {"static char name[32];", "name", true},
        {"int a, b;", "a", true},
        {"int a, b;", "b", true},
        {"unsigned long long *p ;", "p", true},
        {"std::map<int, int> m;", "m", true, 19},
        {"int $x = 1;", "x", true},
        {"  int x=1;", "x", true},
        {"x; int y;", "y", true},
        {"count = 0;", "count", false},
        {"x = count;", "count", false},
        {"T x;", "x", false},  // the first byte is never examined
        {"Ty x;", "x", true},  // the second one is
        {"1; x;", "x", false}, // ";" passes only after a letter
        {"int x", "x", false}, // nothing after the word
        {"int x)", "x", false},
        {"int x.y;", "x", false},
        {"f(x, y, z);", "y", true}, // a "," passes at once
        {"f(x, y);", "y", false},   // but ")" is no declaration's end
        {"a", "a", false},
        {" a;", "a", false}, // column 1
    };
    for (const DeclarationCase& c : cases)
        EXPECT_EQ(isVariableDeclaration(c.text, c.word, columnOf(c.text, c.word, c.column)),
                  c.declaration)
            << c.text << " / " << c.word;
}

TEST(LineClassifiers, ColumnOutsideTheTextRejects) {
    // The caller cut the line at "//": an occurrence in the comment lies at or
    // past the end, and negative columns never come from a caller but must
    // not read outside the text either.
    const std::string text = "int foo(int a";
    for (long column : {-5L, -1L, static_cast<long>(text.size()), 1000L}) {
        EXPECT_FALSE(isFunctionHead(text, "a", column, 0)) << column;
        EXPECT_FALSE(isFunctionHead(text, "a", column, 1)) << column;
        EXPECT_FALSE(isVariableDeclaration(text, "a", column)) << column;
    }
    EXPECT_FALSE(isFunctionHead("", "", 0, 0));
    EXPECT_FALSE(isVariableDeclaration("", "", 0));
}

TEST(LineClassifiers, AWordReachingPastTheTextRejects) {
    // "int foo" cut inside a longer word: nothing follows the word.
    EXPECT_FALSE(isFunctionHead("int fo", "foobar", 4, 0));
    EXPECT_FALSE(isVariableDeclaration("int fo", "foobar", 4));
}

TEST(LineClassifiers, AnyBytesAreSafe) {
    // NUL and bytes above 127 are neither word characters nor allowed
    // punctuation, wherever they stand.
    const std::string nul("int \0foo(int a)", 15);
    EXPECT_FALSE(isFunctionHead(nul, "foo", 5, 0));
    const std::string high = "int \xC3\xA9 foo(int a)";
    EXPECT_FALSE(isFunctionHead(high, "foo", static_cast<long>(high.find("foo")), 0));
    EXPECT_FALSE(isFunctionHead("int foo(char \xC3\xA9)", "foo", 4, 0));
    EXPECT_TRUE(isFunctionHead("int foo(int (*f)(\xC3\xA9))", "foo", 4, 0))
        << "deeper levels of the list are not looked at";
}

} // namespace
} // namespace q32::test
