// Definition lookup over real files: the fast search against the plain
// procedure, per document for every language group and across open files;
// the record.
#include "corpus.h"
#include "lookup_fixture.h"

#include "navigation/definition_lookup.h"
#include "navigation/definition_rules.h"
#include "platform/editor.h"
#include "views/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

TEST(DefinitionSearch, SameAcceptedOccurrenceAsThePlainProcedure) {
    // Real headers read as each language group would read them: every word,
    // both modes, the first accepted occurrence by the rules as written and
    // by the fast search.
    const auto corpus = headerCorpus(80u << 10, 32 * 1024);
    ASSERT_GT(corpus.size(), 10u);
    // No phrases here; the word list gets its own edge cases just below.
    auto words = corpusWords(corpus, 20, false);
    // Expression characters at the word's edges.
    for (const char* word : {"(void", "^int", "*p", "x[", "t\\", "a.b"})
        words.push_back(word);
    struct Language {
        int lexer;
        const char* extension;
    };
    // HTML appears twice because the extension also selects rules, apart from the lexer.
    const Language languages[] = {{Sci::SCLEX_CPP, ".h"},    {Sci::SCLEX_HTML, ".htm"},
                                  {Sci::SCLEX_HTML, ".php"}, {Sci::SCLEX_PYTHON, ".py"},
                                  {Sci::SCLEX_VB, ".bas"},   {Sci::SCLEX_SQL, ".sql"}};
    // A standalone editor that belongs to no view, reloaded for each file.
    Editor editor(nullptr);
    size_t accepted = 0, compared = 0;
    for (const CorpusFile& file : corpus) {
        editor.clearAll();
        editor.addText(file.bytes);
        for (const Language& language : languages) {
            editor.send(Sci::SCI_SETLEXER, static_cast<unsigned long>(language.lexer));
            for (const std::string& word : words)
                for (int mode : {0, 1}) {
                    // The Component scan serves as the reference and Direct as the fast search;
                    // both must agree on the position and on whether the word occurred at all.
                    const auto plain =
                        searchDocumentWith(editor, word, mode, language.extension,
                                           kInitialDefaultExpression, ScanMethod::Component);
                    const auto fast =
                        searchDocumentWith(editor, word, mode, language.extension,
                                           kInitialDefaultExpression, ScanMethod::Direct);
                    EXPECT_EQ(fast.position, plain.position)
                        << file.path << " " << language.extension << " \"" << word << "\" mode "
                        << mode;
                    EXPECT_EQ(fast.anyOccurrence, plain.anyOccurrence);
                    accepted += plain.position >= 0 ? 1 : 0;
                    ++compared;
                }
        }
        // Stops after the first file with a failure, to keep the output short.
        if (::testing::Test::HasFailure())
            break;
    }
    // Both outcomes are well represented.
    EXPECT_GT(accepted, compared / 20);
    EXPECT_LT(accepted, compared * 19 / 20);
}

TEST(DefinitionSearch, TemplatesMatchOnlyAtTheLineStart) {
    Editor editor(nullptr);
    editor.addText("x foo:\nfoo:\n#define  foo 1\n" + std::string(1100, ' ') + "foo:\n");
    const long line1 = editor.positionFromLine(1);
    EXPECT_FALSE(matchTemplateAtLine(editor, 0, lookupTemplate(1), "foo", true))
        << "the match would begin later in the line";
    EXPECT_TRUE(matchTemplateAtLine(editor, line1, lookupTemplate(1), "foo", true));
    EXPECT_FALSE(matchTemplateAtLine(editor, line1, lookupTemplate(1), "FOO", true));
    // The last argument decides case: with false, "FOO" matches "foo:".
    EXPECT_TRUE(matchTemplateAtLine(editor, line1, lookupTemplate(1), "FOO", false));
    EXPECT_TRUE(
        matchTemplateAtLine(editor, editor.positionFromLine(2), lookupTemplate(2), "foo", true));
    EXPECT_FALSE(matchTemplateAtLine(editor, editor.positionFromLine(3), "^ *foo:", "", true))
        << "only 1024 characters from the line start are searched";
    EXPECT_FALSE(matchTemplateAtLine(editor, 0, "foo[", "", true)) << "not an expression";
    // The "." matches the "o" of "x foo:", so the template is read as an expression.
    EXPECT_TRUE(matchTemplateAtLine(editor, 0, "x f.o", "", true)) << "the word keeps its meaning";
}

using DefinitionLookup = LookupFixture;

TEST_F(DefinitionLookup, SameResultAsThePlainProcedureAcrossOpenFiles) {
    // Forty real headers open at once, some under the names of other
    // languages, one of them shown twice: every word in both modes ends in
    // the same view at the same place, with the same fall-back.
    const auto corpus = headerCorpus(600u << 10, 48 * 1024);
    ASSERT_GE(corpus.size(), 40u);
    const char* names[] = {".c", ".h", ".php", ".htm", ".py", ".bas", ".inc", ".sql", ""};
    for (size_t i = 0; i < 40; ++i)
        open(makeFile("f" + std::to_string(i) + names[i % 9], corpus[i].bytes));
    // Gives the last file opened a second view of the same document.
    frame->command(CmdOpenCopy); // the last one in two views
    settle();
    // Words come from the 40 open files only, with phrases included.
    const auto words =
        corpusWords(std::vector<CorpusFile>(corpus.begin(), corpus.begin() + 40), 40);
    size_t found = 0, fallbacks = 0;
    for (const std::string& word : words)
        for (int mode : {0, 1}) {
            LookupRecord plain, fast;
            plain.setWord(word);
            fast.setWord(word);
            // Both searches start in the same mode; a fall-back can switch it to 1, and that is
            // compared too.
            plain.prototypeMode = fast.prototypeMode = mode;
            searchOpenDocuments(plain, ScanMethod::Component);
            searchOpenDocuments(fast, ScanMethod::Direct);
            EXPECT_EQ(fast.foundView, plain.foundView) << word << " mode " << mode;
            EXPECT_EQ(fast.foundPosition, plain.foundPosition) << word << " mode " << mode;
            EXPECT_EQ(fast.foundLine, plain.foundLine) << word;
            EXPECT_EQ(fast.prototypeMode, plain.prototypeMode) << word;
            found += plain.foundPosition >= 0 ? 1 : 0;
            // Counts searches that began in mode 0 and ended in mode 1.
            fallbacks += mode == 0 && plain.prototypeMode == 1 ? 1 : 0;
        }
    // Across two lookups per word, more than half must find something.
    EXPECT_GT(found, words.size());
    EXPECT_GT(fallbacks, 0u);
}

TEST_F(DefinitionLookup, RecordKeepsAtMost253BytesAndItsDefaults) {
    EXPECT_STREQ(lookupRecord.defaultExpression, "^.*%WORD%.*$");
    EXPECT_EQ(lookupRecord.prototypeMode, 0);
    EXPECT_EQ(lookupRecord.autoCompletePhrase, 1);
    EXPECT_EQ(lookupRecord.foundPosition, -1);
    EXPECT_EQ(lookupRecord.foundLine, -1);
    EXPECT_EQ(lookupRecord.foundView, nullptr);
    // The word is kept to 253 bytes, with a terminator after it.
    lookupRecord.setWord(std::string(300, 'w'));
    EXPECT_EQ(std::string(lookupRecord.word), std::string(253, 'w'));
    EXPECT_EQ(lookupRecord.word[254], '\0');
    lookupRecord.setWord("short");
    EXPECT_STREQ(lookupRecord.word, "short");
    // The default expression is kept to 256 bytes.
    lookupRecord.setDefaultExpression(std::string(400, 'e'));
    EXPECT_EQ(std::string(lookupRecord.defaultExpression), std::string(256, 'e'));
}

TEST_F(DefinitionLookup, NothingFoundLeavesTheRecordEmptyAndInPrototypeMode) {
    open(makeFile("a.c", "int x = nothing + 1;\n"));
    // The found fields are preset so the test can see the search clear them.
    lookupRecord.foundPosition = 5;
    lookupRecord.foundLine = 5;
    lookupRecord.foundView = active();
    lookupRecord.setWord("nothing");
    lookupRecord.prototypeMode = 0;
    searchOpenDocuments(lookupRecord);
    EXPECT_EQ(lookupRecord.foundPosition, -1);
    EXPECT_EQ(lookupRecord.foundLine, -1);
    EXPECT_EQ(lookupRecord.foundView, nullptr);
    EXPECT_EQ(lookupRecord.prototypeMode, 1) << "the search fell back to prototypes";
    // Every open view keeps searchedMark at 1 once the search is done.
    for (ViewWindow* view : ViewTable) {
        if (view) {
            EXPECT_EQ(view->record()->searchedMark, 1) << "marks stay set after a search";
        }
    }
}

} // namespace
} // namespace q32::test
