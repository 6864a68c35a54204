// Definition lookup cases as data. Each folder under lookup_cases/ holds the
// files of one case and a script, case.txt, run line by line:
//
//   open NAME               open the file, as the Open dialog does
//   copy VIEW               Open Copy of that view
//   new NAME                a New (untitled) view holding the bytes of NAME
//   caret VIEW LINE COLUMN  make the view active, caret there (1-based)
//   word TEXT               look TEXT up as the Lookup dialog does, not the caret word
//   default-expression TEXT the template of the other languages
//   command F4|Shift+F4     the key pressed (or, with `word`, the dialog's mode)
//   expect VIEW LINE COLUMN the copy opened on that file, caret there
//   expect-view VIEW        ... made from that view
//   expect-caption TEXT     ... with that caption; {NAME} is the file's full path
//   expect not found        the warning box, and nothing else happens
//   expect no word          no box and no search: the status bar says there
//                           is no word at the caret
//
// VIEW is a file name, or NAME#N for its N-th view in table order. After a
// hit, Esc must close the copy and give the keyboard back to the view the
// lookup started from. Every case is also searched by the plain procedure,
// which must find the same.
#include "lookup_fixture.h"

#include "navigation/definition_lookup.h"
#include "support/line_text.h"
#include "views/commands.h"

#include <QMdiArea>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace q32::test {
namespace {

namespace fs = std::filesystem;

fs::path casesFolder() {
    return fs::path(QUILLET_TESTS_DIR) / "navigation" / "lookup_cases";
}

class LookupCases : public LookupFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void run(const fs::path& folder);

private:
    // NAME or NAME#N: the N-th live view of that file in table order.
    ViewWindow* view(const std::string& name) {
        const size_t hash = name.find('#');
        const std::string file = name.substr(0, hash);
        int n = hash == std::string::npos ? 1 : std::stoi(name.substr(hash + 1));
        const DocumentRecord* record = records_.count(file) ? records_[file] : nullptr;
        for (ViewWindow* v : ViewTable)
            if (v && record && v->record() == record && --n == 0)
                return v;
        ADD_FAILURE() << "no view " << name;
        return nullptr;
    }
    void activate(ViewWindow* v) {
        frame->mdiArea()->setActiveSubWindow(v);
        settle();
        ASSERT_EQ(active(), v);
    }
    std::string expandPaths(std::string text) const {
        for (const auto& [name, record] : records_)
            for (size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
                text.replace(at, name.size() + 2, record->path);
        return text;
    }

    std::map<std::string, DocumentRecord*> records_;
};

void LookupCases::run(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "case.txt")
            fs::copy_file(entry.path(), pathIn(entry.path().filename().string()));
    std::ifstream script(folder / "case.txt");
    ASSERT_TRUE(script) << folder;

    std::string word;
    bool useWord = false;
    int mode = -1;
    bool expectHit = false, expectMiss = false, expectNoWord = false;
    std::string expectedView, expectedSource, expectedCaption;
    long expectedLine = 0, expectedColumn = 0;

    for (std::string line; std::getline(script, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::string rest;
        std::getline(in >> std::ws, rest);
        std::istringstream args(rest);
        if (verb == "open") {
            records_[rest] = open(pathIn(rest))->record();
        } else if (verb == "copy") {
            activate(view(rest));
            frame->command(CmdOpenCopy);
            settle();
        } else if (verb == "new") {
            frame->command(CmdNew);
            settle();
            active()->editor()->addText(readFile(pathIn(rest)));
            records_[rest] = active()->record();
        } else if (verb == "caret") {
            std::string name;
            long lineNumber = 0, column = 0;
            args >> name >> lineNumber >> column;
            ViewWindow* v = view(name);
            activate(v);
            v->editor()->gotoPos(v->editor()->positionFromLine(lineNumber - 1) + column - 1);
        } else if (verb == "word") {
            word = rest;
            useWord = true;
        } else if (verb == "default-expression") {
            lookupRecord.setDefaultExpression(rest);
        } else if (verb == "command") {
            mode = rest == "Shift+F4" ? 1 : 0;
            ASSERT_TRUE(rest == "F4" || rest == "Shift+F4") << rest;
        } else if (verb == "expect" && rest == "not found") {
            expectMiss = true;
        } else if (verb == "expect" && rest == "no word") {
            expectMiss = true;
            expectNoWord = true;
        } else if (verb == "expect") {
            expectHit = true;
            args >> expectedView >> expectedLine >> expectedColumn;
        } else if (verb == "expect-view") {
            expectedSource = rest;
        } else if (verb == "expect-caption") {
            expectedCaption = rest;
        } else {
            FAIL() << "unknown line in " << folder << ": " << line;
        }
        if (HasFatalFailure())
            return;
    }
    ASSERT_NE(mode, -1) << "no command";
    ASSERT_NE(expectHit, expectMiss) << "expect a hit or nothing";

    ViewWindow* start = active();
    ASSERT_NE(start, nullptr);
    const long startCaret = start->editor()->currentPos();
    const int viewsBefore = liveViews();

    // The plain procedure, for comparison.
    LookupRecord plain = lookupRecord;
    if (useWord) {
        plain.setWord(word);
    } else {
        plain.setWord(wordAtCaret(start->editor()).view());
    }
    plain.prototypeMode = mode;
    searchOpenDocuments(plain, ScanMethod::Component);
    for (ViewWindow* v : ViewTable)
        if (v)
            v->record()->searchedMark = 0;

    if (useWord) {
        lookupRecord.setWord(word);
        lookUpDefinition(mode, 0);
        settle();
    } else {
        press(Qt::Key_F4, mode == 1 ? Qt::ShiftModifier : Qt::NoModifier);
    }

    EXPECT_EQ(lookupRecord.foundPosition, plain.foundPosition);
    EXPECT_EQ(lookupRecord.foundLine, plain.foundLine);
    EXPECT_EQ(lookupRecord.foundView, plain.foundView);
    EXPECT_EQ(lookupRecord.prototypeMode, plain.prototypeMode);

    if (expectNoWord) {
        EXPECT_TRUE(prompter.boxes().empty());
        EXPECT_EQ(frame->statusText(1), "No word at the caret");
        EXPECT_EQ(liveViews(), viewsBefore);
        EXPECT_EQ(active(), start);
        EXPECT_EQ(start->editor()->currentPos(), startCaret);
        EXPECT_EQ(lookupRecord.foundPosition, -1);
        return;
    }
    if (expectMiss) {
        EXPECT_TRUE(prompter.boxes().empty()) << "told in the status bar, not in a box";
        EXPECT_EQ(frame->statusText(1), (mode == 1 ? "No prototype of " : "No definition of ") +
                                            std::string(lookupRecord.word));
        EXPECT_EQ(liveViews(), viewsBefore);
        EXPECT_EQ(active(), start);
        EXPECT_EQ(start->editor()->currentPos(), startCaret);
        EXPECT_EQ(lookupRecord.foundPosition, -1);
        EXPECT_EQ(lookupRecord.foundLine, -1);
        EXPECT_EQ(lookupRecord.foundView, nullptr);
        return;
    }

    EXPECT_TRUE(prompter.boxes().empty());
    ASSERT_EQ(liveViews(), viewsBefore + 1);
    ViewWindow* copy = active();
    ASSERT_NE(copy, start);
    ViewWindow* expected = view(expectedView);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(copy->record(), expected->record()) << "the copy shows the wrong file";
    Editor* e = copy->editor();
    const long caret = e->currentPos();
    EXPECT_EQ(e->lineFromPosition(caret) + 1, expectedLine);
    EXPECT_EQ(caret - e->positionFromLine(e->lineFromPosition(caret)) + 1, expectedColumn);
    EXPECT_EQ(caret, lookupRecord.foundPosition);
    EXPECT_EQ(e->lexer(), expected->editor()->lexer()) << "the copy is coloured";
    if (!expectedSource.empty()) {
        EXPECT_EQ(lookupRecord.foundView, view(expectedSource));
    }
    if (!expectedCaption.empty()) {
        EXPECT_EQ(copy->caption(), expandPaths(expectedCaption));
    }

    // Several definitions: their list under the caret, one line each, closed
    // by a first Esc that leaves the view.
    std::vector<FoundDefinition> all;
    {
        LookupRecord again = lookupRecord;
        again.prototypeMode = mode;
        all = findDefinitions(again, ScanMethod::Direct, start->record());
    }
    if (all.size() >= 2) {
        EXPECT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE)) << "no list of the definitions";
        press(Qt::Key_Escape);
        EXPECT_FALSE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
        EXPECT_EQ(active(), copy);
    } else {
        EXPECT_FALSE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    }
    // Esc goes back.
    press(Qt::Key_Escape);
    EXPECT_EQ(liveViews(), viewsBefore);
    EXPECT_EQ(active(), start);
    EXPECT_EQ(start->editor()->currentPos(), startCaret);
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(casesFolder(), error))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(LookupCases, Folder) {
    run(casesFolder() / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Data, LookupCases, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST(LookupCaseData, ThereAreCases) {
    EXPECT_GE(caseNames().size(), 20u) << casesFolder();
}

} // namespace
} // namespace q32::test
