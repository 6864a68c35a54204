// Extension lookup, font scaling and the keyword lists, without any window.
#include "languages/keyword_sets.h"
#include "languages/language_table.h"
#include "languages/style_setups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace q32 {
namespace {

// One expected outcome per path; name is only used in the failure message.
struct PathCase {
    const char* path;
    LanguageSetup expected;
    const char* name;
};

// The extension is matched with case ignored (MAIN.CPP, Form1.VB), only the part after the last
// dot counts (dump.tar.sql is SQL, page.html.bak is plain), and an unknown, empty or missing
// extension falls back to the plain setup.
TEST(LanguageTable, PathsChooseTheirSetup) {
    const PathCase cases[] = {
        {"MAIN.CPP", setupCFamily, "C family"},
        {"util.H", setupCFamily, "C family"},
        {"/src/app.js", setupCFamily, "C family"},
        {"Main.Java", setupCFamily, "C family"},
        {"db/version_set.cc", setupCFamily, "C family"},
        {"table.HH", setupCFamily, "C family"},
        {"any.hpp", setupCFamily, "C family"},
        {"stl_vector.tcc", setupCFamily, "C family"},
        {"core.c++", setupCFamily, "C family"},
        {"loader.mjs", setupCFamily, "C family"},
        {"index.cjs", setupCFamily, "C family"},
        {"page.PHP", setupMarkup, "markup"},
        {"feed.xml", setupMarkup, "markup"},
        {"index.shtml", setupMarkup, "markup"},
        {"lib.inc", setupBasic, "Basic"},
        {"Form1.VB", setupBasic, "Basic"},
        {"dump.tar.sql", setupSql, "SQL"},
        {"tool.pyw", setupPython, "Python"},
        {"/home/u/my.c/run.pxi", setupPython, "Python"},
        {"notes.txt", setupPlain, "plain"},
        {"Makefile", setupPlain, "plain"},
        {"name.", setupPlain, "plain"},
        {"/home/u/my.project/readme", setupPlain, "plain"},
        {"/home/u/my.c/readme", setupPlain, "plain"},
        {"code.cppx", setupPlain, "plain"},
        {"page.html.bak", setupPlain, "plain"},
        {"", setupPlain, "plain"},
    };
    // The streamed path and name are printed only when the check fails.
    for (const PathCase& c : cases)
        EXPECT_EQ(setupForPath(c.path), c.expected) << c.path << " should be " << c.name;
}

struct FirstLineCase {
    const char* path;
    const char* firstLine;
    const char* extension;
};

// When the name says nothing, a "#!" line's interpreter decides: env's options and VAR=value words
// are passed over, version suffixes such as python3.11 or php8.2 still match, and a trailing
// carriage return is allowed. An editor mode line needs both "-*-" markers. An unknown
// interpreter, or none at all, gives an empty extension.
TEST(LanguageTable, FirstLineTellsTheLanguageOfAnUnknownName) {
    const FirstLineCase cases[] = {
        {"bin/tool", "#!/usr/bin/env python3", ".py"},
        {"bin/tool", "#!/usr/bin/python3.11 -u\r", ".py"},
        {"bin/tool", "#! /usr/bin/env -S pypy3 -O", ".py"},
        {"bin/tool", "#!/usr/bin/env PYTHONPATH=lib python", ".py"},
        {"bin/serve", "#!/usr/bin/env node", ".js"},
        {"bin/console", "#!/usr/bin/env php8.2", ".php"},
        {"bin/run", "#!/bin/sh", ""},
        {"bin/run", "#!/usr/bin/env", ""},
        {"bin/run", "#!", ""},
        {"include/c++/12/vector", "// <vector> -*- C++ -*-", ".hh"},
        {"lib/conf", "/* -*- mode: C; indent-tabs-mode: nil -*- */", ".h"},
        {"lib/conf", "# -*- mode: python; coding: utf-8 -*-", ".py"},
        {"lib/conf", "# -*- coding: utf-8 -*-", ""},
        {"lib/conf", "-*- C++", ""},
        {"notes.txt", "#!/usr/bin/env python3", ".py"},
        // A name the table knows keeps its language whatever the first line.
        {"setup.py", "#!/usr/bin/env node", ".py"},
        {"main.c", "// -*- C++ -*-", ".c"},
    };
    // languageExtension answers with the extension the table would use, so its result can be fed
    // back to the path lookup.
    for (const FirstLineCase& c : cases)
        EXPECT_EQ(languageExtension(c.path, c.firstLine), c.extension)
            << c.path << " starting " << c.firstLine;
    // setupForFile joins both steps: a "#!/usr/bin/php" script gets the markup setup, the same one
    // page.PHP gets.
    EXPECT_EQ(setupForFile("bin/tool", "#!/usr/bin/env python3"), setupPython);
    EXPECT_EQ(setupForFile("bin/console", "#!/usr/bin/php"), setupMarkup);
    EXPECT_EQ(setupForFile("include/c++/12/vector", "// -*- C++ -*-"), setupCFamily);
    EXPECT_EQ(setupForFile("bin/run", "#!/bin/sh"), setupPlain);
}

// The search does not stop at the last slash, so a dot in a directory name counts:
// "/home/u/my.c/readme" yields ".c/readme", which no setup knows, and that is why it is plain
// above.
TEST(LanguageTable, ExtensionRunsFromTheLastDotOfTheWholePath) {
    EXPECT_EQ(extensionOf("/home/u/my.project/readme"), ".project/readme");
    EXPECT_EQ(extensionOf("dump.tar.sql"), ".sql");
    EXPECT_EQ(extensionOf("name."), ".");
    EXPECT_EQ(extensionOf("Makefile"), "");
}

// The two arrays pair up by index; the results are not a plain percentage of 10, for example 100%
// gives 11 and 150% gives 16.
TEST(FontScaling, TenPointsAtEachMenuZoom) {
    const int percents[] = {80, 90, 100, 110, 125, 150, 175};
    const int sizes[] = {8, 9, 11, 12, 13, 16, 19};
    for (size_t i = 0; i < std::size(percents); ++i)
        EXPECT_EQ(scaledFontSize(10, percents[i]), sizes[i]) << percents[i] << "%";
}

// Counts words split by any run of whitespace, so doubled or trailing blanks add no empty words.
int wordCount(const char* text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string word; in >> word;)
        ++n;
    return n;
}

// Each expected count pins its list, so adding or dropping a keyword fails here.
TEST(KeywordSets, WordCountsAndOddSpots) {
    const struct {
        const char* name;
        const char* words;
        int count;
    } lists[] = {
        {"C++", CppKeywords, 74},
        {"HTML", HtmlKeywords, 224},
        {"JavaScript", JavaScriptKeywords, 15},
        {"VBScript", VbScriptKeywords, 58},
        {"PHP", PhpKeywords, 86},
        {"Python", PythonKeywords, 33},
        {"SQL", SqlKeywords, 339},
        {"Basic", BasicKeywords, 90},
    };
    for (const auto& list : lists)
        EXPECT_EQ(wordCount(list.words), list.count) << list.name;

    // These two spots pin the exact spacing of the lists, which the word count ignores.
    const std::string php = PhpKeywords, sql = SqlKeywords;
    EXPECT_NE(php.find("declare  default"), std::string::npos);
    EXPECT_EQ(sql.back(), ' ');
}

} // namespace
} // namespace q32
