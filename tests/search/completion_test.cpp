// Find phrase completion: the candidates, the combo box, and the fast scan
// against the plain procedure over real files.
#include "search_fixture.h"

#include "search/find_dialog.h"
#include "search/phrase_completion.h"
#include "views/commands.h"
#include "views/view_navigation.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QMdiArea>
#include <QTest>

#include <fstream>
#include <iterator>

namespace q32::test {
namespace {

using PhraseCompletion = SearchFixture;
using Words = std::vector<std::string>;

// Takes the list by value, so sortCandidates reorders a copy in place and the result can be
// compared directly with an expected list.
Words sorted(Words w) {
    sortCandidates(w);
    return w;
}

TEST_F(PhraseCompletion, WordsThatHoldThePhraseInAnyCase) {
    // Unsorted, candidates come in order of first appearance; Abcd is dropped as a repeat of ABCD,
    // and ab is too short to hold the phrase.
    openText("a.txt", "one xabcy two; ABCD and Abcd, abcdefg ab abc\n");
    EXPECT_EQ(phraseCandidates("abc", true), (Words{"xabcy", "ABCD", "abcdefg", "abc"}))
        << "Abcd is ABCD without regard to case";
    // abc sorts before ABCD, so the ordering ignores case; a byte-wise order would put ABCD first.
    EXPECT_EQ(sorted(phraseCandidates("abc", true)), (Words{"abc", "ABCD", "abcdefg", "xabcy"}));
    // The phrase's own case does not matter either.
    EXPECT_EQ(phraseCandidates("ABC", true), phraseCandidates("abc", true));
    EXPECT_TRUE(phraseCandidates("ab", true).empty()) << "under three characters";
    EXPECT_TRUE(phraseCandidates("a.c", true).empty()) << "not all word characters";
    EXPECT_TRUE(phraseCandidates("zzz", true).empty());
}

TEST_F(PhraseCompletion, TheSearchGoesOnAfterTheCandidate) {
    // After xabcy (found at 1, word from 0) the next search starts at
    // 1 + 1 + 5 = 7, past the start of abcd: as the procedure has it.
    openText("j.txt", "xabcy abcd abce");
    EXPECT_EQ(phraseCandidates("abc", true), (Words{"xabcy", "abce"}));
    EXPECT_EQ(phraseCandidatesPlain("abc", true), (Words{"xabcy", "abce"}));
}

TEST_F(PhraseCompletion, LongWordsAreCutAndLongPhrasesOfferNothing) {
    // The word is 3 + 60 + 6 + 40 = 109 bytes long, and only its first kCandidateBytes bytes come
    // back as the candidate.
    const std::string longWord = "pre" + std::string(60, 'x') + "needle" + std::string(40, 'y');
    openText("l.txt", "a " + longWord + " b");
    const Words words = phraseCandidates("needle", true);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], longWord.substr(0, kCandidateBytes));
    const std::string phrase(78, 'q');
    openText("m.txt", "x" + phrase + "x");
    EXPECT_TRUE(phraseCandidates(phrase, true).empty()) << "no candidate reaches 78 bytes";
    // The same run cut to 76 bytes still yields exactly one candidate, so refusal sets in between
    // 76 and 78 bytes.
    EXPECT_TRUE(phraseCandidates(phrase.substr(0, 76), true).size() == 1);
}

TEST_F(PhraseCompletion, EachDocumentOnceAndOnlyTheActiveOneFromFind) {
    const std::string path = makeFile("shared.txt", "alpha_one alpha_two");
    // The file is opened in three views: one from open and two from openCopy.
    ViewWindow* first = open(path);
    ASSERT_NE(openCopy(first), nullptr);
    ASSERT_NE(openCopy(first), nullptr);
    ViewWindow* other = openText("other.txt", "alpha_three");
    // Opened last, other is the active view, so the active-only search sees only its word;
    // searching everything lists the shared file's words once, not once per view.
    EXPECT_EQ(phraseCandidates("alpha", true), (Words{"alpha_three"}));
    EXPECT_EQ(phraseCandidates("alpha", false), (Words{"alpha_one", "alpha_two", "alpha_three"}));
    EXPECT_EQ(first->record()->searchedMark, 1);
    EXPECT_EQ(other->record()->searchedMark, 1);
    // The plain procedure must agree with the fast scan over the whole set too.
    EXPECT_EQ(phraseCandidatesPlain("alpha", false), phraseCandidates("alpha", false));
    // settle lets the activation be processed before active() is checked, after which the
    // active-only result becomes the shared file's words.
    frame->mdiArea()->setActiveSubWindow(first);
    settle();
    ASSERT_EQ(active(), first);
    EXPECT_EQ(phraseCandidates("alpha", true), (Words{"alpha_one", "alpha_two"}));
}

TEST_F(PhraseCompletion, TypingInTheFindFieldFillsAndDropsTheList) {
    openText("t.txt", "Value value_of xvaluey other\n");
    // The handler is queued with prompter and runs when the find command at the end opens the
    // dialog; its return value is the dialog's result.
    prompter.dialog([](QDialog& d) {
        d.show();
        auto* combo = control<QComboBox>(d, IdFindPhrase);
        QLineEdit* edit = combo->lineEdit();
        // Collects the combo's entries in their listed order.
        auto listed = [combo] {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            return items;
        };
        // keyClicks sends one key at a time, so the list is rebuilt after each character typed.
        QTest::keyClicks(edit, "va");
        EXPECT_EQ(combo->count(), 0) << "two characters: nothing";
        QTest::keyClicks(edit, "l");
        // At three characters, Value, value_of and xvaluey all hold val regardless of case, while
        // the field keeps exactly what was typed, with the caret at its end.
        EXPECT_EQ(listed(), (QStringList{"Value", "value_of", "xvaluey"}));
        EXPECT_EQ(edit->text(), "val");
        EXPECT_EQ(edit->cursorPosition(), 3);
        auto* popup = combo->findChild<QCompleter*>("phraseCompletion");
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(popup && popup->popup()->isVisible());
        // With value_ typed, only value_of still holds the phrase.
        QTest::keyClicks(edit, "ue_");
        EXPECT_EQ(listed(), (QStringList{"value_of"}));
        EXPECT_EQ(edit->text(), "value_") << "typing goes on in the field";

        // Caret inside the text: nothing changes.
        edit->setCursorPosition(2);
        // With the caret inside the text, typing leaves the list as it was rather than rebuilding
        // or emptying it.
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(listed(), (QStringList{"value_of"}));
        edit->setText("other.");
        edit->end(false);
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(listed(), (QStringList{"value_of"})) << "a full stop: nothing";

        // Box off: the edit stores that and completes nothing.
        setChecked(d, IdAutoComplete, false);
        edit->setText("oth");
        edit->end(false);
        QTest::keyClicks(edit, "e");
        EXPECT_EQ(listed(), (QStringList{"value_of"}));
        setChecked(d, IdAutoComplete, true);
        click(d, IdCancelButton);
        return d.result();
    });
    // Opening the find dialog runs the queued handler; after Cancel the find text stays empty.
    frame->command(CmdFind);
    EXPECT_EQ(searchState.autoCompletePhrase, 0)
        << "stored as it stood at the last edit, even after Cancel";
    EXPECT_STREQ(searchState.findText, "");
}

// Return over the dropped-down list searches for the text as typed; only an
// entry moved to with the keys replaces it, and the next Return searches.
TEST_F(PhraseCompletion, ReturnOverTheListSearchesForWhatWasTyped) {
    // The second line holds a literal backslash followed by n, so a typed phrase with the same two
    // characters must be searched for as typed.
    openText("t.txt", "beta betamax\ngamma beta\\ngam\n");
    struct Case {
        const char* typed;
        bool moveDown;
        const char* searched;
    };
    for (const Case& c : {Case{"bet", false, "bet"}, Case{"beta\\ngam", false, "beta\\ngam"},
                          Case{"bet", true, "beta"}}) {
        prompter.dialog([&c](QDialog& d) {
            d.show();
            auto* combo = control<QComboBox>(d, IdFindPhrase);
            QTest::keyClicks(combo->lineEdit(), c.typed);
            auto* completer = combo->findChild<QCompleter*>("phraseCompletion");
            EXPECT_TRUE(completer && completer->popup()->isVisible()) << c.typed;
            // Returning early keeps a missing completer from being dereferenced; the expectation
            // above already reports the failure.
            if (!completer)
                return int(QDialog::Rejected);
            QWidget* list = completer->popup();
            if (c.moveDown) {
                // Down moves onto the first entry, beta, and Return takes it into the field; a
                // second Return, this time in the line edit, runs the search.
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
                QCoreApplication::processEvents();
                EXPECT_EQ(combo->currentText(), c.searched) << "the entry moved to";
                EXPECT_FALSE(d.isHidden()) << "choosing an entry does not search yet";
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            } else {
                // Return pressed straight over the list, with no entry chosen, searches for the
                // typed text.
                QTest::keyClick(list, Qt::Key_Return);
                QCoreApplication::processEvents();
            }
            EXPECT_FALSE(list->isVisible());
            return d.result();
        });
        frame->command(CmdFind);
        EXPECT_STREQ(searchState.findText, c.searched) << c.typed;
        // Each pass must use up its queued handler, so no dialog is left unanswered for the next
        // case.
        EXPECT_TRUE(prompter.exhausted());
    }
}

// Real text: headers and Python sources, with characters outside ASCII that
// fold onto ASCII letters, broken UTF-8 and long lines added.
std::string realText(std::size_t limit) {
    // Appends whole files in name order, directory by directory, and returns as soon as the total
    // passes limit, so the text can overshoot by up to one file; a missing directory adds nothing.
    std::string text;
    const QStringList roots = {"/usr/include", "/usr/lib/python3/dist-packages",
                               "/usr/lib/python3.11"};
    for (const QString& root : roots) {
        QDir dir(root);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            std::ifstream in(info.filePath().toStdString(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (text.size() > limit)
                return text;
        }
    }
    return text;
}

TEST_F(PhraseCompletion, FastScanGivesThePlainProcedureResultOnRealFiles) {
    std::string text = realText(1500000);
    ASSERT_GT(text.size(), 500000u);
    // Characters that Unicode folds onto ASCII letters (Kelvin sign, long s,
    // dotted I, the fi ligature: the editor's search decides what they match),
    // an invalid byte, a lone lead byte, a four-byte character, a long line.
    text +=
        "\nsi\xe2\x84\xaaze \xc5\xbfize s\xc5\xbfize \xc4\xb0nt \xef\xac\x81le pro\xef\xac\x81le "
        "\xffsize\xff \xc3size \xf0\x9f\x98\x80size_t Si\xe2\x84\xaa"
        "E x\xe2\x84\xaa"
        "elvin_y\n";
    // Makes one word of 75005 characters with size inside it, which the phrase xxxxxxxx also
    // meets.
    text += std::string(70000, 'x') + "sizex" + std::string(5000, 'y') + "\n";
    openText("real.txt", text);
    // This second document counts only when every document is searched, since it is now the active
    // one and real.txt is not.
    openText("second.py", "def size_of(self): return sizeof(self) # \xc3\xa9sizes\n");
    const Words phrases = {"size", "SIZE", "int",    "define", "file",   "fil",      "xyz",
                           "_t_",  "self", "uint32", "ize",    "kelvin", "xxxxxxxx", "ssi"};
    // Each phrase is tried both over the active document alone and over all documents.
    for (const std::string& phrase : phrases) {
        for (bool currentOnly : {true, false}) {
            const Words fast = phraseCandidates(phrase, currentOnly);
            EXPECT_EQ(fast, phraseCandidatesPlain(phrase, currentOnly))
                << phrase << (currentOnly ? " (active only)" : " (all)");
        }
    }
}

} // namespace
} // namespace q32::test
