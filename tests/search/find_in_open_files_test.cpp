// Find in Open Files in a shown frame, driven by keys: the dialog, the list,
// Enter and Esc, F8 and Shift+F8, Replace in Open Files, stale results and a
// search stopped halfway.
#include "search_fixture.h"

#include "search/find_dialog.h"
#include "search/find_in_open_files.h"
#include "app/window_list.h"
#include "search/replace_dialog.h"
#include "views/view_navigation.h"

#include <QApplication>
#include <QListView>
#include <QProgressBar>
#include <QProgressDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

class FindInOpenFiles : public SearchFixture {
protected:
    void TearDown() override {
        afterDocumentSearched() = nullptr;
        SearchFixture::TearDown();
    }

    // Ctrl+Shift+F, the phrase (and replacement) typed in, then a button.
    void search(const std::string& phrase, int button = IdDefaultButton,
                const std::string& replacement = "") {
        prompter.dialog([=](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Find in Open Files");
            control<QComboBox>(d, IdFindPhrase)->setEditText(QString::fromStdString(phrase));
            control<QLineEdit>(d, IdReplaceText)->setText(QString::fromStdString(replacement));
            click(d, button);
            return d.result();
        });
        press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    }
    ResultsPanel& panel() {
        EXPECT_NE(resultsPanel(), nullptr);
        return *resultsPanel();
    }
    QListView* list() { return panel().list(); }
    int row() { return list()->currentIndex().row(); }
    std::string rowText(int r) {
        return panel().model().index(r).data().toString().toStdString();
    }
    bool listHasKeyboard() { return QApplication::focusWidget() == list(); }
    bool viewHasKeyboard(ViewWindow* v) { return QApplication::focusWidget() == v->editor(); }
};

TEST_F(FindInOpenFiles, ListEnterEscF8ByKeys) {
    const std::string a = makeFile("a.c", "foo one\nbar\nfoo foo\n");
    const std::string b = makeFile("b.c", "nothing here\n");
    const std::string c = makeFile("c.h", "int foo;\n");
    open(a);
    open(b);
    ViewWindow* last = open(c);
    ASSERT_EQ(liveViews(), 3);

    search("foo");
    // Grouped by file, in the window list's order, whichever view was active.
    EXPECT_EQ(panel().windowTitle().toStdString(), "\"foo\": 4 matches in 2 files");
    ASSERT_EQ(panel().model().rowCount(), 6);
    EXPECT_EQ(rowText(0), a + " (3 matches)");
    EXPECT_EQ(rowText(1), a + ":1:1: foo one");
    EXPECT_EQ(rowText(3), a + ":3:5: foo foo");
    EXPECT_EQ(rowText(5), c + ":1:5: int foo;");
    const QPoint span = panel().model().index(3).data(ResultsModel::MatchSpanRole).toPoint();
    EXPECT_EQ(rowText(3).substr(static_cast<std::size_t>(span.x()), 3), "foo");
    EXPECT_EQ(span.y(), 3);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(listHasKeyboard());
    EXPECT_EQ(row(), 1) << "the first match is selected";

    // Enter opens a view at the match, captioned as a search's, with the keyboard.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ViewWindow* opened = active();
    ASSERT_NE(opened, last);
    EXPECT_EQ(liveViews(), 4);
    EXPECT_EQ(opened->record()->path, a);
    EXPECT_EQ(opened->caption(), "Found: <foo> in: " + a);
    EXPECT_EQ(opened->editor()->selectionStart(), 12);
    EXPECT_EQ(opened->editor()->selectionEnd(), 15);
    EXPECT_TRUE(viewHasKeyboard(opened));

    // Esc drops the view and goes back to the list on the same match.
    press(Qt::Key_Escape);
    EXPECT_EQ(liveViews(), 3);
    EXPECT_TRUE(listHasKeyboard());
    EXPECT_EQ(row(), 2);

    // Esc in the list closes it; the views have the keyboard again.
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(liveViews(), 3);
    ASSERT_NE(active(), nullptr);
    EXPECT_TRUE(viewHasKeyboard(active()));

    // F8 from a view: the next match, in a view the list opens; the keyboard
    // stays with the views.
    press(Qt::Key_F8);
    opened = active();
    EXPECT_EQ(liveViews(), 4);
    EXPECT_EQ(opened->record()->path, a);
    EXPECT_EQ(opened->editor()->selectionStart(), 16);
    EXPECT_TRUE(viewHasKeyboard(opened));
    EXPECT_EQ(row(), 3);
    // On over the heading to the next file: the view on the last file gives way.
    press(Qt::Key_F8);
    EXPECT_EQ(liveViews(), 4);
    EXPECT_EQ(active()->record()->path, c);
    EXPECT_EQ(active()->editor()->selectionStart(), 4);
    EXPECT_EQ(active()->caption(), "Found: <foo> in: " + c);
    EXPECT_TRUE(viewHasKeyboard(active()));
    EXPECT_EQ(row(), 5);
    // Round the end to the first, and back with Shift+F8.
    press(Qt::Key_F8);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(active()->record()->path, a);
    EXPECT_EQ(active()->editor()->selectionStart(), 0);
    press(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(active()->record()->path, c);
    EXPECT_EQ(liveViews(), 4);
    EXPECT_FALSE(listHasKeyboard());

    // A double-click on a match opens it as Enter does.
    const QPoint at = list()->visualRect(panel().model().index(3)).center();
    QWidget* viewport = list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &second);
    settle();
    EXPECT_EQ(active()->record()->path, a);
    EXPECT_EQ(active()->editor()->selectionStart(), 16);
    EXPECT_EQ(active()->editor()->selectionEnd(), 19);
    EXPECT_EQ(liveViews(), 4);
    EXPECT_TRUE(viewHasKeyboard(active()));
}

TEST_F(FindInOpenFiles, ReplaceCountsAsksAndChangesEachFileAsOneUndoStep) {
    const std::string aText = "foo one\nbar\nfoo foo\n", cText = "int foo;\n";
    const std::string a = makeFile("a.c", aText);
    const std::string b = makeFile("b.c", "nothing\n");
    const std::string c = makeFile("c.h", cText);
    ViewWindow* va = open(a);
    open(b);
    ViewWindow* vc = open(c);

    // Asked first; No leaves everything as it was.
    prompter.answer(BoxAnswer::No);
    search("foo", IdReplaceInFilesButton, "quux");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Replace 4 matches in 2 files?"});
    EXPECT_EQ(va->editor()->text(), aText);
    EXPECT_EQ(vc->editor()->text(), cText);

    prompter.answer(BoxAnswer::Yes);
    prompter.expectNotice();
    search("foo", IdReplaceInFilesButton, "quux");
    const std::vector<std::string> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Replaced 4 matches in 2 files. Nothing was saved.\n\n" + a +
                            ": 3 replacements\n" + c + ": 1 replacement\n");
    EXPECT_EQ(va->editor()->text(), "quux one\nbar\nquux quux\n");
    EXPECT_EQ(vc->editor()->text(), "int quux;\n");
    // Nothing saved; the files are marked as changed.
    EXPECT_EQ(readFile(a), aText);
    EXPECT_EQ(readFile(c), cText);
    EXPECT_EQ(va->record()->modified, 1);
    EXPECT_EQ(vc->record()->modified, 1);
    // One undo step per file takes all of its replacements back.
    va->editor()->undo();
    EXPECT_EQ(va->editor()->text(), aText);
    EXPECT_EQ(va->record()->modified, 0);
    vc->editor()->undo();
    EXPECT_EQ(vc->editor()->text(), cText);
}

TEST_F(FindInOpenFiles, ChangedFilesGreyTheirRowsAndOpenAtTheNearestMatch) {
    const std::string a = makeFile("a.c", "foo\nbar foo\n");
    const std::string c = makeFile("c.h", "int foo;\n");
    ViewWindow* va = open(a);
    ViewWindow* vc = open(c);
    search("foo");
    ASSERT_EQ(panel().model().rowCount(), 5);
    auto stale = [&](int r) {
        return panel().model().index(r).data(ResultsModel::StaleRole).toBool();
    };
    EXPECT_FALSE(stale(1));

    // Typing in a.c greys its rows, not those of c.h.
    activateListedView(va);
    va->editor()->setFocus();
    va->editor()->gotoPos(0);
    type("xy");
    EXPECT_TRUE(stale(0));
    EXPECT_TRUE(stale(2));
    EXPECT_FALSE(stale(4));

    // Its second match (bar foo, at 8) is now at 10: the nearest one.
    list()->setFocus();
    list()->setCurrentIndex(panel().model().index(2));
    press(Qt::Key_Return);
    EXPECT_EQ(active()->record()->path, a);
    EXPECT_EQ(active()->editor()->selectionStart(), 10);
    EXPECT_EQ(active()->editor()->selectionEnd(), 13);
    press(Qt::Key_Escape);
    EXPECT_TRUE(listHasKeyboard());

    // Every foo gone from c.h: opening its row says so.
    vc->editor()->send(Sci::SCI_SETSEL, 4, 7);
    vc->editor()->sendPtr(Sci::SCI_REPLACESEL, 0, "bar");
    list()->setFocus();
    list()->setCurrentIndex(panel().model().index(4));
    prompter.expectNotice();
    const int views = liveViews();
    press(Qt::Key_Return);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"\"foo\" is gone from \"" + c + "\"."});
    EXPECT_TRUE(stale(4));
    EXPECT_EQ(liveViews(), views);
}

// Rows grey when their document's text changes, from whichever view of it,
// by typing, undo, redo or Replace All; keys that leave the text alone and a
// save (which writes the text as it is) leave them as they are.
TEST_F(FindInOpenFiles, OnlyChangesToTheTextGreyRowsFromAnyViewOfTheDocument) {
    const std::string a = makeFile("a.c", "foo\nbar foo\n");
    const std::string c = makeFile("c.h", "int foo;\n");
    ViewWindow* va = open(a);
    open(c);
    ViewWindow* second = openCopy(va); // another view of a.c, sharing its document
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->record(), va->record());
    auto into = [&](ViewWindow* v) {
        activateListedView(v);
        v->editor()->setFocus();
        v->editor()->gotoPos(0);
    };
    auto replaceAll = [&](const char* find, const char* with) {
        prompter.dialog([=](QDialog& d) {
            control<QLineEdit>(d, IdFindPhrase)->setText(find);
            control<QLineEdit>(d, IdReplaceText)->setText(with);
            click(d, IdReplaceAllButton);
            click(d, IdCancelButton);
            return d.result();
        });
        press(Qt::Key_H, Qt::ControlModifier);
    };
    struct Case {
        const char* what;
        std::function<void()> before; // before the search
        std::function<void()> after;  // while the list shows its results
        bool greys;
    };
    const Case cases[] = {
        {"keys that move, select and copy", [] {},
         [&] {
             into(va);
             for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Up})
                 press(key);
             press(Qt::Key_Right, Qt::ShiftModifier);
             press(Qt::Key_C, Qt::ControlModifier);
             into(second);
             press(Qt::Key_End, Qt::ControlModifier);
         },
         false},
        {"typing in the other view", [] {},
         [&] {
             into(second);
             type("x");
         },
         true},
        {"undo, in one view, of typing in the other",
         [&] {
             into(second);
             type("y");
         },
         [&] {
             into(va);
             press(Qt::Key_Z, Qt::ControlModifier);
         },
         true},
        {"redo",
         [&] {
             into(va);
             type("z");
             press(Qt::Key_Z, Qt::ControlModifier);
         },
         [&] {
             into(va);
             press(Qt::Key_Y, Qt::ControlModifier);
         },
         true},
        {"Replace All in the other view", [] {},
         [&] {
             into(second);
             replaceAll("bar", "baz");
         },
         true},
        {"a save",
         [&] {
             into(va);
             type("w");
         },
         [&] {
             into(va);
             press(Qt::Key_S, Qt::ControlModifier);
             EXPECT_EQ(va->record()->modified, 0) << "saved";
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.before();
        const std::string textBefore = va->editor()->text();
        search("foo");
        ASSERT_EQ(panel().model().files().size(), 2u);
        ASSERT_TRUE(listHasKeyboard());
        const int cHeading = panel().model().rowOf(1, -1);
        auto stale = [&](int r) {
            return panel().model().index(r).data(ResultsModel::StaleRole).toBool();
        };
        ASSERT_FALSE(stale(0));
        k.after();
        settle();
        EXPECT_EQ(va->editor()->text() != textBefore, k.greys) << "the case changes the text";
        EXPECT_EQ(stale(0), k.greys) << "a.c's heading";
        EXPECT_EQ(stale(1), k.greys) << "a.c's first match";
        EXPECT_FALSE(stale(cHeading)) << "c.h is unchanged";
        // The list taking the keyboard checks every file again.
        list()->setFocus();
        settle();
        EXPECT_EQ(stale(0), k.greys);
        EXPECT_FALSE(stale(cHeading));
    }
}

// A list longer than its window: the rows are placed by their numbers, so
// keys, clicks, scrolling and painting must agree on where each row is.
TEST_F(FindInOpenFiles, ALongListMovesScrollsAndPaintsWhereItsRowsAre) {
    std::string text = "match wide " + std::string(400, 'w') + "\n";
    for (int i = 0; i < 3000; ++i)
        text += "match " + std::to_string(i) + "\n";
    open(makeFile("long.txt", text));
    search("match");
    settle();
    const int rows = panel().model().rowCount();
    ASSERT_EQ(rows, 3002);
    ASSERT_TRUE(listHasKeyboard());
    QListView* l = list();
    QWidget* viewport = l->viewport();
    const int height = l->visualRect(panel().model().index(0)).height();
    ASSERT_GT(height, 0);
    ASSERT_LT(viewport->height(), height * 100) << "the list is longer than its window";
    // The wide row has been shown: the list scrolls across to its end.
    EXPECT_GT(l->horizontalScrollBar()->maximum(), 0);

    auto shown = [&](int r) {
        const QRect rect = l->visualRect(panel().model().index(r));
        return rect.top() >= 0 && rect.bottom() < viewport->height();
    };
    // A row's place and the row at that place are one.
    auto placed = [&](int r) {
        const QRect rect = l->visualRect(panel().model().index(r));
        return l->indexAt(rect.center()).row() == r && l->indexAt(rect.topLeft()).row() == r &&
               l->indexAt(rect.bottomLeft()).row() == r;
    };
    // The current row is painted unlike the others (its highlight).
    auto painted = [&](int r, int other) {
        const QImage image = viewport->grab().toImage();
        const QRect a = l->visualRect(panel().model().index(r));
        const QRect b = l->visualRect(panel().model().index(other));
        return image.pixel(a.left() + 1, a.center().y()) !=
               image.pixel(b.left() + 1, b.center().y());
    };
    const struct {
        int key;
        int row; // -1: any row past the one before
    } steps[] = {
        {Qt::Key_Down, 2}, {Qt::Key_End, rows - 1}, {Qt::Key_PageUp, -1},   {Qt::Key_Up, -1},
        {Qt::Key_Home, 0}, {Qt::Key_PageDown, -1},  {Qt::Key_PageDown, -1},
    };
    int before = row();
    for (const auto& step : steps) {
        press(step.key);
        settle();
        const int now = row();
        if (step.row >= 0)
            EXPECT_EQ(now, step.row) << step.key;
        else if (step.key == Qt::Key_PageDown)
            EXPECT_GT(now, before + 1) << "a page down";
        else if (step.key == Qt::Key_PageUp)
            EXPECT_LT(now, before - 1) << "a page up";
        else
            EXPECT_EQ(now, before - 1);
        EXPECT_TRUE(shown(now)) << "row " << now << " scrolled into the window";
        EXPECT_TRUE(placed(now)) << now;
        const int other = now + 1 < rows && shown(now + 1) ? now + 1 : now - 1;
        EXPECT_TRUE(painted(now, other)) << now;
        before = now;
    }
    // A click on the row two above the current one makes it current.
    const int target = row() - 2;
    ASSERT_TRUE(shown(target));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      l->visualRect(panel().model().index(target)).center());
    settle();
    EXPECT_EQ(row(), target);
    // The scroll bar moves the rows: the row at the top is the one scrolled to.
    l->verticalScrollBar()->setValue(1234);
    settle();
    EXPECT_EQ(l->indexAt(QPoint(1, 1)).row(), 1234);
    EXPECT_TRUE(placed(1240));
}

TEST_F(FindInOpenFiles, ResultsStreamInAndTheSearchCanBeStopped) {
    for (int i = 0; i < 30; ++i)
        open(makeFile("f" + std::to_string(i) + ".txt", "match " + std::to_string(i) + "\n"));
    int rowsSeenRunning = -1;
    bool progressShown = false;
    afterDocumentSearched() = [&](int done) {
        if (done == 5) {
            QApplication::processEvents();
            rowsSeenRunning = panel().model().rowCount();
            progressShown = panel().progress()->isVisible();
            EXPECT_TRUE(panel().running());
        }
        if (done == 10)
            panel().cancelButton()->click();
    };
    search("match");
    EXPECT_GE(rowsSeenRunning, 2) << "rows show while the search runs";
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(panel().running());
    EXPECT_FALSE(panel().progress()->isVisible());
    EXPECT_EQ(panel().model().files().size(), 10u);
    EXPECT_EQ(panel().windowTitle().toStdString(), "\"match\": 10 matches in 10 files (stopped)");

    // Esc stops it too.
    afterDocumentSearched() = [&](int done) {
        if (done == 3)
            press(Qt::Key_Escape);
    };
    search("match");
    EXPECT_EQ(panel().model().files().size(), 3u);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(FindInOpenFiles, ACostlyExpressionShowsFindsProgressBoxAndStopsTheSearch) {
    // `.*[xz]` over a line without an x or z costs the square of the line
    // (the expression holds no text of its own that would let the line be
    // passed over): over a 64 KB line, or over many lines each cheap enough
    // on its own, the guarded search's progress box comes up, and its Cancel
    // stops the search over the open files with what was found before.
    std::string manyLines = "start\n";
    for (int i = 0; i < 400; ++i)
        manyLines += std::string(3000, 'a') + "\n";
    const struct {
        const char* what;
        std::string costly;
    } cases[] = {
        {"one long line", "start\n" + std::string(65536, 'a') + "\nend\n"},
        {"many lines", manyLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replaceFrame();
        open(makeFile("first.txt", "a line with x\n"));
        open(makeFile("long.txt", c.costly));
        open(makeFile("after.txt", "x marks\n"));
        searchGuard().progressDelayMs = 50;
        bool sawProgress = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QProgressDialog* progress = searchProgressDialog()) {
                sawProgress = sawProgress || progress->isVisible();
                progress->cancel();
            }
        });
        poll.start(20);
        prompter.dialog([](QDialog& d) {
            control<QComboBox>(d, IdFindPhrase)->setEditText(".*[xz]");
            setChecked(d, IdRegularExpression, true);
            click(d, IdDefaultButton);
            return d.result();
        });
        press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        poll.stop();
        EXPECT_TRUE(sawProgress);
        EXPECT_EQ(panel().windowTitle().toStdString(), "\".*[xz]\": 1 match in 1 file (stopped)");
        EXPECT_EQ(rowText(1), pathIn("first.txt") + ":1:1: a line with x");
        EXPECT_TRUE(prompter.boxes().empty());
    }
}

} // namespace
} // namespace q32::test
