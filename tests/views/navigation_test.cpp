/*
 * Drives the main frame through FrameFixture to check views and how the user moves among them.
 * This covers second views of a file made by CmdOpenCopy, closing with Esc and Exit, the strip of
 * numbered buttons, the Window menu with its "More Windows..." dialog, window naming, and sizing
 * and scrolling commands. Each test opens files made by makeFile, sends commands or key presses,
 * and calls settle() before inspecting views, ViewTable and the strip. Views of one file share a
 * record that counts its views and names the last active one. The strip numbers files rather than
 * views, and a file opened after the last rebuildWindowList has windowNumber -1, so several tests
 * rebuild before reading buttons.
 */
#include "frame_fixture.h"

#include "views/commands.h"
#include "app/more_windows.h"
#include "app/view_commands.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "views/view_navigation.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QMdiArea>
#include <QMenu>
#include <QToolButton>

namespace q32::test {
namespace {

using Navigation = FrameFixture;

TEST_F(Navigation, OpenCopySharesTextUndoAndRecord) {
    const std::string path = makeFile("shared.c", "int x;\n");
    ViewWindow* first = open(path);
    // The caret is put at offset 4, just before 'x', so the copy can be checked to open at the
    // same position.
    first->editor()->gotoPos(4);
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* copy = active();
    ASSERT_NE(copy, first);
    // Both views point at one record; viewCount counts its views and lastView names the copy, the
    // view activated last.
    EXPECT_EQ(copy->record(), first->record());
    EXPECT_EQ(first->record()->viewCount, 2);
    EXPECT_EQ(first->record()->lastView, copy);
    EXPECT_EQ(copy->caption(), path);
    EXPECT_EQ(copy->editor()->currentPos(), 4);
    EXPECT_EQ(copy->editor()->lexer(), first->editor()->lexer()) << "the copy is coloured too";

    // Typing goes to the active copy but appears in the first view, because the text is shared,
    // giving "int yx;\n".
    type("y");
    EXPECT_EQ(first->editor()->text(), "int yx;\n");
    // modified goes to 1 after the edit and back to 0 after an undo run on the other view, so one
    // undo history serves both views.
    EXPECT_EQ(first->record()->modified, 1);
    runViewCommand(first, CmdUndo);
    EXPECT_EQ(copy->editor()->text(), "int x;\n");
    EXPECT_EQ(first->record()->modified, 0);

    // Closing one view keeps the record and the text for the other.
    type("z");
    // Closing the copy asks nothing even though "z" left the file modified, because the first view
    // still shows it.
    copy->close();
    settle();
    EXPECT_TRUE(prompter.boxes().empty()) << "another view still shows the file";
    EXPECT_EQ(first->record()->viewCount, 1);
    EXPECT_EQ(first->editor()->text(), "int zx;\n");
}

TEST_F(Navigation, ExitAsksOnceForAFileInTwoViews) {
    const std::string path = makeFile("twice.txt", "t");
    open(path);
    frame->command(CmdOpenCopy);
    type("edit ");
    // The queued No answers the one expected save question; two views of one modified file must
    // still raise a single box, after which every view closes.
    prompter.answer(BoxAnswer::No);
    frame->command(CmdExit);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "Save changes to \"" + path + "\" before closing?");
    EXPECT_EQ(liveViews(), 0);
}

TEST_F(Navigation, OpenCopyOfAnUntitledFileHasAnEmptyCaption) {
    frame->command(CmdNew);
    frame->command(CmdOpenCopy);
    settle();
    // An untitled copy gets an empty caption, and the strip still has one button because both
    // views belong to one file.
    EXPECT_EQ(active()->caption(), "");
    EXPECT_EQ(frame->windowList()->buttonCount(), 1);
}

TEST_F(Navigation, EscClosesAnExtraViewAndMinimisesTheLastOne) {
    ViewWindow* only = open(makeFile("esc.txt", "e"));
    type("unsaved ");
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* copy = active();
    // Esc on a view whose file has another view closes it: the view leaves ViewTable and viewCount
    // drops back to 1.
    press(Qt::Key_Escape);
    EXPECT_EQ(std::find(ViewTable.begin(), ViewTable.end(), copy), ViewTable.end());
    EXPECT_EQ(only->record()->viewCount, 1);
    EXPECT_EQ(active(), only);

    // Esc on a file's last view only minimises it, so the unsaved text stays and no save box
    // appears.
    press(Qt::Key_Escape);
    EXPECT_TRUE(only->isMinimized());
    EXPECT_EQ(ViewTable[0], only);
    EXPECT_EQ(only->editor()->text(), "unsaved e");
    EXPECT_TRUE(prompter.boxes().empty());
}

TEST_F(Navigation, OpenNextBelowPlacesOnlyTheNextView) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    ViewWindow* view = open(makeFile("long.txt", text));
    Editor* e = view->editor();
    e->gotoPos(e->positionFromLine(4)); // fifth visible line
    settle();
    // Ctrl+O arms pendingViewTop with the bottom of the caret line in the MDI client's
    // coordinates. That is the line's top from SCI_POINTYFROMPOSITION, plus one line height, plus
    // the editor viewport's offset within the client.
    press(Qt::Key_O, Qt::ControlModifier);
    const int armed = pendingViewTop;
    const long lineBottom =
        e->send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, e->currentPos()) + e->textHeight(1);
    const int editorTopInClient =
        e->viewport()->mapTo(frame->mdiArea()->viewport(), QPoint(0, 0)).y();
    EXPECT_EQ(armed, editorTopInClient + lineBottom);
    EXPECT_GT(armed, 0);

    // The next view opened takes the armed top, spans the client's full width and reaches down to
    // its bottom edge. pendingViewTop then returns to 0, so only one view is placed this way.
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* copy = active();
    const QRect client = frame->mdiArea()->viewport()->rect();
    EXPECT_EQ(copy->geometry().top(), armed);
    EXPECT_EQ(copy->geometry().left(), 0);
    EXPECT_EQ(copy->geometry().width(), client.width());
    EXPECT_EQ(copy->geometry().bottom(), client.bottom()) << "down to the client's bottom edge";
    EXPECT_EQ(pendingViewTop, 0);

    frame->command(CmdOpenCopy);
    settle();
    EXPECT_NE(active()->geometry().top(), armed) << "the next view is placed normally";
}

TEST_F(Navigation, WindowListShowsOneFileAtATime) {
    const std::string a = makeFile("a.c", "a"), b = makeFile("b.h", "b");
    ViewWindow* a1 = open(a);
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* a2 = active();
    ViewWindow* b1 = open(b);
    // After the rebuild the strip holds one button per file: a.c, with two views, is 1 and b.h is
    // 2. The active file's button is the checked one.
    rebuildWindowList();
    WindowListStrip* strip = frame->windowList();
    ASSERT_EQ(strip->buttonCount(), 2);
    EXPECT_EQ(strip->button(0)->text(), "1: a.c");
    EXPECT_EQ(strip->button(1)->text(), "2: b.h");
    EXPECT_TRUE(strip->button(1)->isChecked());

    // Alt+1 activates the file's last active view, a2, shows the file's views, hides the other
    // file's views and moves the check to button 1.
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(active(), a2) << "the file's last active view";
    EXPECT_TRUE(a1->isVisible());
    EXPECT_FALSE(b1->isVisible());
    EXPECT_TRUE(strip->button(0)->isChecked());
    EXPECT_FALSE(strip->button(1)->isChecked());

    press(Qt::Key_2, Qt::AltModifier);
    EXPECT_FALSE(a1->isVisible());
    EXPECT_FALSE(a2->isVisible());
    EXPECT_TRUE(b1->isVisible());
    EXPECT_EQ(active(), b1);
    EXPECT_TRUE(strip->button(1)->isChecked());

    // A file whose last active view was closed: its view latest in the table.
    frame->mdiArea()->setActiveSubWindow(b1);
    // b1 was made active first, so closing a2 leaves a.c without its last active view; Alt+1 then
    // falls back to a1, the file's view latest in the table.
    a2->close();
    settle();
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(active(), a1);
    a1->record()->lastView = a1;
    frame->command(CmdOpenCopy);
    settle();
    a2 = active();
    press(Qt::Key_2, Qt::AltModifier);

    // A hidden view chosen from the Window menu is shown; the other stays hidden.
    fillWindowMenuEntries();
    // lastView is set by hand so the new copy comes from a1, and Alt+2 then hides both a.c views.
    // The menu entries are then filled so that CmdWindowMenuFirst + 0 picks a1. Choosing the
    // hidden a1 shows it but leaves its sibling a2 hidden.
    frame->command(CmdWindowMenuFirst + 0); // a1, first in the table
    EXPECT_EQ(active(), a1);
    EXPECT_TRUE(a1->isVisible());
    EXPECT_FALSE(a2->isVisible());
    EXPECT_TRUE(b1->isVisible());
}

TEST_F(Navigation, WindowMenuListsEveryViewByCaption) {
    open(makeFile("one.txt", "1"));
    frame->command(CmdOpenCopy);
    frame->command(CmdNew);
    settle();
    // Emitting aboutToShow builds the entries as opening the menu would; the filter keeps entries
    // shaped like "&1 path".
    QMenu* menu = frame->menus().topLevel(MenuWindow);
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* a : menu->actions())
        if (a->text().startsWith('&') && a->text().contains(' ') && a->text()[1].isDigit())
            texts << a->text();
    // Both views of one.txt carry its number in the window list.
    EXPECT_EQ(texts,
              QStringList({"&1 " + QString::fromStdString(pathIn("one.txt")),
                           "&1 " + QString::fromStdString(pathIn("one.txt")), "&2 [Untitled]"}));
}

// The number before each entry is the one on its file's button, however far
// down the list the file is.
TEST_F(Navigation, WindowMenuNumbersEntriesAsTheWindowListDoes) {
    {
        // The 120 files are opened inside the batch's scope, and the window list is rebuilt only
        // after the batch has ended.
        ViewBatch batch;
        for (int i = 1; i <= 120; ++i)
            openFile(makeFile("f" + std::to_string(i) + ".c", "x"), true);
    }
    rebuildWindowList();
    settle();
    ASSERT_EQ(liveViews(), 120);
    ASSERT_EQ(active()->caption(), pathIn("f120.c"));
    // Two views of f2.c, the second listed since the last rebuild; and a
    // file opened since then, which has no button yet.
    frame->mdiArea()->setActiveSubWindow(ViewTable[1]);
    // ViewTable[1] is f2.c, and its copy goes to index 120. late.c opens after the rebuild, so its
    // windowNumber is still -1.
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* late = open(makeFile("late.c", "x"));
    ASSERT_EQ(late->record()->windowNumber, -1);

    QMenu* menu = frame->menus().topLevel(MenuWindow);
    menu->popup(frame->mapToGlobal(QPoint(0, 0))); // as it opens
    settle();
    std::vector<std::pair<QString, QString>> entries; // (number, caption)
    for (QAction* a : menu->actions()) {
        // Only actions carrying the quillet32ViewEntry property count as view entries; separators
        // and the More Windows action are skipped.
        if (!a->property("quillet32ViewEntry").isValid() || a->isSeparator() ||
            a->text().contains("More Windows"))
            continue;
        entries.emplace_back(a->text().section(' ', 0, 0), a->text().section(' ', 1));
    }
    menu->hide();
    settle();
    // Nine entries: eight from the front of the table, f1.c to f8.c, and the active view late.c in
    // the ninth place.
    ASSERT_EQ(entries.size(), 9u);
    WindowListStrip* strip = frame->windowList();
    for (const auto& [number, caption] : entries) {
        SCOPED_TRACE(caption.toStdString());
        // Removing '&' turns "&8" into 8 and leaves "121" as 121. Only numbers up to 9 get a
        // mnemonic, and each number must index a strip button labelled with the caption's file
        // name.
        const int shown = QString(number).remove('&').toInt();
        ASSERT_GE(shown, 1);
        EXPECT_EQ(number.startsWith('&'), shown <= 9) << "a key for one digit only";
        // The button of that number names the entry's file.
        ASSERT_NE(strip->button(shown - 1), nullptr);
        EXPECT_EQ(strip->button(shown - 1)->text(),
                  QString::number(shown) + ": " + caption.section('/', -1));
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {"&1", QString::fromStdString(pathIn("f1.c"))},
        {"&2", QString::fromStdString(pathIn("f2.c"))},
        {"&3", QString::fromStdString(pathIn("f3.c"))},
        {"&8", QString::fromStdString(pathIn("f8.c"))},
        {"121", QString::fromStdString(pathIn("late.c"))},
    };
    EXPECT_EQ(entries[0], expected[0]);
    EXPECT_EQ(entries[1], expected[1]);
    EXPECT_EQ(entries[2], expected[2]);
    EXPECT_EQ(entries[7], expected[3]);
    EXPECT_EQ(entries[8], expected[4]) << "the active view, in the last place";

    // The copy of f2.c (later in the table) carries 2 as well.
    frame->mdiArea()->setActiveSubWindow(ViewTable[120]);
    // ViewTable[120] is the copy of f2.c; once active it takes the ninth entry and shows f2.c's
    // number 2, not a number of its own.
    settle();
    ASSERT_EQ(active()->record(), ViewTable[1]->record());
    emit menu->aboutToShow();
    QStringList last;
    for (QAction* a : menu->actions())
        if (a->property("quillet32ViewEntry").isValid() && !a->isSeparator())
            last << a->text();
    ASSERT_GE(last.size(), 10);
    EXPECT_EQ(last[8], "&2 " + QString::fromStdString(pathIn("f2.c")));
    // Choosing the entry activates its view.
    frame->command(CmdWindowMenuFirst + 0);
    // CmdWindowMenuFirst + 0 picks the first entry, which is the view at ViewTable[0].
    EXPECT_EQ(active(), ViewTable[0]);
}

// Twelve files: the menu lists nine views, the active one among them, then
// "More Windows...", whose filter field and Return pick any view.
TEST_F(Navigation, WindowMenuListsNineViewsAndTheRestThroughADialog) {
    for (int i = 1; i <= 12; ++i)
        open(makeFile("file" + std::to_string(i) + ".c", "x"));
    settle();
    ASSERT_EQ(liveViews(), 12);
    QMenu* menu = frame->menus().topLevel(MenuWindow);
    // Each call emits aboutToShow again so the entries are rebuilt, and keeps only the part of
    // each text after the last '/'.
    auto entries = [menu] {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->property("quillet32ViewEntry").isValid() && !a->isSeparator())
                texts << a->text().section(QLatin1Char('/'), -1);
        return texts;
    };
    const QStringList shown = entries();
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown[0], "file1.c");
    EXPECT_EQ(shown[8], "file12.c") << "the active view takes the ninth place";
    EXPECT_EQ(shown[9], "&More Windows...");
    EXPECT_TRUE(menu->actions().back()->text() == "&More Windows...");

    // file10 is hidden (another file is shown); the dialog brings it forward.
    QStringList listed;
    // The handler given to prompter.dialog receives the next dialog to open, drives it with
    // simulated keys and returns its result code; prompter.exhausted() later shows it was used.
    prompter.dialog([&](QDialog& d) {
        auto* dialog = dynamic_cast<MoreWindowsDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        d.show();
        for (int row = 0; row < dialog->list()->count(); ++row)
            listed << dialog->list()->item(row)->text().section(QLatin1Char('/'), -1);
        EXPECT_EQ(dialog->list()->currentItem()->text().section(QLatin1Char('/'), -1),
                  "file12.c");
        // The filter ignores case: "LE1" matches file1.c and file10.c to file12.c, four of twelve
        // rows, and the current row stays on file12.c because it still matches.
        QTest::keyClicks(dialog->filterField(), "LE1");
        int visible = 0;
        for (int row = 0; row < dialog->list()->count(); ++row)
            visible += dialog->list()->item(row)->isHidden() ? 0 : 1;
        EXPECT_EQ(visible, 4) << "file1, file10, file11, file12";
        EXPECT_EQ(dialog->list()->currentItem()->text().section(QLatin1Char('/'), -1),
                  "file12.c") << "the chosen row stays while it matches";
        // "0" narrows the filter to "LE10", leaving only file10.c, and Return picks it: the view
        // is activated, shown and given keyboard focus.
        QTest::keyClicks(dialog->filterField(), "0");
        QTest::keyClick(dialog->filterField(), Qt::Key_Return);
        return d.result();
    });
    menu->actions().back()->trigger();
    EXPECT_TRUE(prompter.exhausted());
    EXPECT_EQ(listed.size(), 12);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->caption(), pathIn("file10.c"));
    EXPECT_TRUE(active()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), active()->editor());

    // Down in the filter field moves the choice; Cancel changes nothing.
    prompter.dialog([&](QDialog& d) {
        auto* dialog = dynamic_cast<MoreWindowsDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        d.show();
        // The list starts on the active file10.c at row 9, so Down makes row 10 the choice while
        // focus stays in the filter field; reject then leaves file10.c active.
        QTest::keyClick(dialog->filterField(), Qt::Key_Down);
        EXPECT_EQ(dialog->chosen(), 10);
        d.reject();
        return d.result();
    });
    frame->command(CmdMoreWindows);
    EXPECT_EQ(active()->caption(), pathIn("file10.c"));
}

TEST_F(Navigation, ButtonLabelsShowFileNamesAsTheyAre) {
    open(makeFile("R&D notes.txt", "x"));
    rebuildWindowList();
    QToolButton* b = frame->windowList()->button(0);
    EXPECT_EQ(b->text(), "1: R&&D notes.txt") << "the & is shown, not taken as a mnemonic";
}

TEST_F(Navigation, ButtonsPastTheHundredthSelectTheirFile) {
    for (int i = 0; i < 101; ++i)
        frame->command(CmdNew);
    settle();
    // 101 new untitled files give 101 buttons. Clicking the first and the 101st each activates its
    // own view, and zoomPercent staying at 100 shows that neither click ran a zoom command.
    ASSERT_EQ(frame->windowList()->buttonCount(), 101);
    EXPECT_EQ(frame->windowList()->button(100)->text(), "101: [Untitled]");
    frame->windowList()->button(0)->click();
    EXPECT_EQ(active(), ViewTable[0]);
    frame->windowList()->button(100)->click();
    EXPECT_EQ(active(), ViewTable[100]);
    EXPECT_EQ(zoomPercent, 100) << "never a zoom command";
}

TEST_F(Navigation, NameWindowRenamesTheCaptionOnly) {
    const std::string path = makeFile("named.c", "n");
    ViewWindow* view = open(path);
    rebuildWindowList();
    std::string shown, selected;
    // The line edit is found by its object name; the dialog opens with the full path in it, all
    // selected.
    prompter.dialog([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("30113");
        shown = edit->text().toStdString();
        selected = edit->selectedText().toStdString();
        // A UTF-8 name is stored as the caption byte for byte.
        edit->setText(QString::fromUtf8("caf\xc3\xa9"));
        d.accept();
        return d.result();
    });
    frame->command(CmdNameWindow);
    EXPECT_EQ(shown, path);
    EXPECT_EQ(selected, path) << "typing replaces the old name";
    EXPECT_EQ(view->caption(), "caf\xc3\xa9");
    prompter.dialog([](QDialog& d) {
        d.findChild<QLineEdit*>("30113")->clear();
        d.reject();
        return d.result();
    });
    frame->command(CmdNameWindow);
    EXPECT_EQ(view->caption(), "caf\xc3\xa9") << "Cancel changes nothing";
    // Accepting an empty name clears the caption, yet the rebuilt button still shows the file name
    // taken from the path.
    prompter.dialog([](QDialog& d) {
        d.findChild<QLineEdit*>("30113")->clear();
        d.accept();
        return d.result();
    });
    frame->command(CmdNameWindow);
    EXPECT_EQ(view->caption(), "");
    rebuildWindowList();
    EXPECT_EQ(frame->windowList()->button(0)->text(), "1: named.c");
}

TEST_F(Navigation, SizingAndScrolling) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "row\n";
    ViewWindow* view = open(makeFile("rows.txt", text));
    view->setGeometry(10, 20, 200, 100);
    // Full Width moves the view to left 0 at the client's width and keeps its top at 20; its
    // height grows by one pixel on each of the two uses, 100 to 101 to 102. F7 then fills the
    // whole client.
    frame->command(CmdFullWidth);
    EXPECT_EQ(view->geometry(), QRect(0, 20, frame->mdiArea()->viewport()->width(), 101));
    frame->command(CmdFullWidth);
    EXPECT_EQ(view->geometry().height(), 102);
    press(Qt::Key_F7);
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), frame->mdiArea()->viewport()->size()));

    Editor* e = view->editor();
    e->gotoPos(e->positionFromLine(2));
    const long caret = e->currentPos();
    press(Qt::Key_U, Qt::AltModifier);
    press(Qt::Key_U, Qt::AltModifier);
    press(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(e->firstVisibleLine(), 3);
    press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(e->firstVisibleLine(), 2);
    EXPECT_EQ(e->currentPos(), caret);
}

TEST_F(Navigation, OpenCopyShowsItsCaret) {
    std::string text;
    for (int i = 1; i <= 600; ++i)
        text += "line " + std::to_string(i) + "\n";
    ViewWindow* view = open(makeFile("long.txt", text));
    view->editor()->gotoPos(view->editor()->positionFromLine(450) + 2);
    settle();
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* copy = active();
    ASSERT_NE(copy, view);
    const Editor* e = copy->editor();
    const long line = e->lineFromPosition(e->currentPos());
    EXPECT_EQ(line, 450);
    // A line counts as visible from firstVisibleLine up to, but not including, firstVisibleLine
    // plus SCI_LINESONSCREEN.
    EXPECT_GE(line, e->firstVisibleLine());
    EXPECT_LT(line, e->firstVisibleLine() + e->send(QsciScintillaBase::SCI_LINESONSCREEN));
}

} // namespace
} // namespace q32::test
