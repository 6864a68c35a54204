// Files opened together (the command line's, the Open dialog's, a session's)
// end exactly where opening them one by one ends: the same views in the same
// places with the same titles, the same activation order and the same active
// view with the keyboard, the same window list and menus; and closing views
// afterwards unwinds the same way.
#include "frame_fixture.h"

#include "app/command_line.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "views/commands.h"

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace q32::test {
namespace {

// Everything the user can see or reach of the views, as text.
std::string snapshot(FrameWindow& frame) {
    std::ostringstream out;
    const auto name = [](const QWidget* w) {
        const auto* view = qobject_cast<const ViewWindow*>(w);
        return view ? view->caption() : std::string(w ? "(other)" : "(none)");
    };
    for (ViewWindow* view : ViewTable) {
        if (!view)
            continue;
        const QRect g = view->geometry();
        out << "view " << view->caption() << " title=" << view->windowTitle().toStdString()
            << " at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
            << " shown=" << view->isVisible() << " min=" << view->isMinimized()
            << " activeTitle=" << bool(view->windowState() & Qt::WindowActive)
            << " length=" << view->editor()->length()
            << " lexer=" << view->editor()->send(QsciScintillaBase::SCI_GETLEXER)
            << " margin=" << view->editor()->send(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0)
            << " pos=" << view->editor()->currentPos()
            << " savePoint=" << !view->editor()->send(QsciScintillaBase::SCI_GETMODIFY)
            << " lastView=" << (view->record() && view->record()->lastView == view) << "\n";
    }
    out << "order";
    for (ViewWindow* view : frame.activationOrder())
        out << " " << view->caption();
    out << "\nactive " << name(activeView()) << "\narea "
        << name(frame.mdiArea()->activeSubWindow()) << "\nkeyboard "
        << (activeView() && QApplication::focusWidget() == activeView()->editor() ? "active editor"
                                                                                  : "elsewhere")
        << "\nstacking";
    for (QMdiSubWindow* w : frame.mdiArea()->subWindowList(QMdiArea::StackingOrder))
        out << " " << name(w);
    QMdiArea* area = frame.mdiArea();
    out << "\narea scroll bars " << area->horizontalScrollBar()->isVisible() << ","
        << area->verticalScrollBar()->isVisible() << " viewport " << area->viewport()->width()
        << "x" << area->viewport()->height() << "\n";
    WindowListStrip* strip = frame.windowList();
    for (int i = 0; i < strip->buttonCount(); ++i)
        out << "button " << strip->button(i)->text().toStdString() << " tip "
            << strip->button(i)->toolTip().toStdString() << " checked "
            << strip->button(i)->isChecked() << "\n";
    MenuBar& menus = frame.menus();
    out << "menus edit=" << menus.isTopLevelEnabled(MenuEdit)
        << " save=" << menus.isItemEnabled(CmdSave) << " undo=" << menus.isItemEnabled(CmdUndo)
        << " close=" << menus.isItemEnabled(CmdClose) << "\n";
    return out.str();
}

class BatchOpen : public FrameFixture {
protected:
    // The plain procedure: each file opened and activated on its own.
    void openOneByOne(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            openFile(path, true);
        rebuildWindowList();
        refreshWindowListChecks();
        settle();
    }

    // What follows opening: the active view shrinks to its title bar (Esc) a
    // few times, the user types wherever the keyboard is, a copy comes and
    // goes. The state after each step.
    std::vector<std::string> stepsAfter() {
        std::vector<std::string> states{snapshot(*frame)};
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Escape);
            if (QWidget* target = QApplication::focusWidget())
                QTest::keyClicks(target, QStringLiteral("typed "));
            settle();
            states.push_back(snapshot(*frame));
        }
        frame->command(CmdOpenCopy);
        settle();
        states.push_back(snapshot(*frame));
        press(Qt::Key_W, Qt::ControlModifier);
        states.push_back(snapshot(*frame));
        return states;
    }
};

// Real headers of this machine, in name order.
std::vector<std::string> someHeaders(size_t count) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/include"))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    found.resize(std::min(found.size(), count));
    return found;
}

TEST_F(BatchOpen, EndsAsOpeningOneByOneDoes) {
    const std::vector<std::string> headers = someHeaders(24);
    ASSERT_GE(headers.size(), 10u);
    const std::string empty = makeFile("empty.c", "");
    const std::string missing = pathIn("no_such_file.c");
    const std::string binary = makeFile("binary.bin", std::string("\0\1\2\xff\xfe\n", 6));

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        int notices;                      // "Could not open" boxes
        bool afterAMinimisedView = false; // none active: the view menus grey
        bool afterAViewOutside = false;   // one reaching past the area: scroll bars
    };
    std::vector<std::string> mixed(headers.begin(), headers.begin() + 5);
    mixed.insert(mixed.begin() + 2, missing);
    mixed.insert(mixed.begin() + 3, headers[1]); // shown already: skipped
    mixed.push_back(empty);
    mixed.push_back(binary);
    const Case cases[] = {
        {"one file", {headers[0]}, 0},
        {"real headers", headers, 0},
        {"a missing file, a repeat, empty and binary files", mixed, 1},
        {"ending on a file that cannot be opened", {headers[0], headers[1], missing}, 1},
        {"after a minimised view", {headers[2], headers[3]}, 0, true},
        {"after a minimised view, then a missing file", {headers[4], missing}, 1, true},
        {"after a view that reaches past the area", {headers[5], headers[6]}, 0, false, true},
    };
    const std::string earlier = makeFile("earlier.c", "int earlier;\n");
    // A fresh frame, and the view shrunk to its title bar if the case says so.
    const auto start = [&](const Case& c) {
        replaceFrame();
        if (c.afterAMinimisedView) {
            open(earlier);
            press(Qt::Key_Escape);
            ASSERT_EQ(active(), nullptr);
        }
        if (c.afterAViewOutside) {
            ViewWindow* view = open(earlier);
            const QSize area = frame->mdiArea()->viewport()->size();
            view->setGeometry(area.width() / 2, area.height() / 2, area.width(), area.height());
            settle();
            ASSERT_TRUE(frame->mdiArea()->horizontalScrollBar()->isVisible());
        }
        for (int i = 0; i < c.notices; ++i)
            prompter.expectNotice();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c);
        openOneByOne(c.paths);
        const std::vector<std::string> plain = stepsAfter();

        start(c);
        openCommandLineFiles(c.paths);
        settle();
        const std::vector<std::string> batch = stepsAfter();

        ASSERT_EQ(plain.size(), batch.size());
        for (size_t step = 0; step < plain.size(); ++step)
            EXPECT_EQ(batch[step], plain[step]) << "after step " << step;
        EXPECT_TRUE(prompter.exhausted());
    }
}

TEST_F(BatchOpen, TheLastViewHasTheKeyboardAtOnce) {
    // No event loop between the end of the batch and the keys.
    const std::string a = makeFile("a.c", "alpha\n"), b = makeFile("b.c", "beta\n");
    openCommandLineFiles({a, b});
    ViewWindow* bView = active();
    ASSERT_NE(bView, nullptr);
    EXPECT_EQ(bView->caption(), b);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), bView);
    ASSERT_EQ(QApplication::focusWidget(), bView->editor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    EXPECT_EQ(bView->editor()->text(), "Xbeta\n");
}

TEST_F(BatchOpen, NestedBatchesActivateOnceTheOutermostEnds) {
    const std::string a = makeFile("a.c", "a\n"), b = makeFile("b.c", "b\n");
    ViewWindow* first = open(makeFile("first.c", "1\n"));
    {
        ViewBatch outer;
        openFile(a, true);
        {
            ViewBatch inner;
            openFile(b, true);
        }
        ASSERT_NE(active(), nullptr);
        EXPECT_EQ(active()->caption(), b) << "the frame knows the new active view at once";
        EXPECT_EQ(frame->mdiArea()->activeSubWindow(), first)
            << "the area waits for the outer batch";
    }
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), active());
    EXPECT_EQ(QApplication::focusWidget(), active()->editor());
    std::vector<std::string> order;
    for (ViewWindow* view : frame->activationOrder())
        order.push_back(view->caption());
    EXPECT_EQ(order, (std::vector<std::string>{b, a, first->caption()}));
}

TEST_F(BatchOpen, AViewClosedBeforeTheBatchEndsIsNotActivated) {
    const std::string a = makeFile("a.c", "a\n"), b = makeFile("b.c", "b\n");
    ViewWindow* aView = nullptr;
    {
        ViewBatch batch;
        openFile(a, true);
        aView = active();
        openFile(b, true);
        active()->close(); // b goes while the batch is open
    }
    settle();
    EXPECT_EQ(active(), aView);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), aView);
    EXPECT_EQ(QApplication::focusWidget(), aView->editor());
    EXPECT_EQ(liveViews(), 1);
}

TEST_F(BatchOpen, TheOpenDialogsFilesEndOnTheLastChosen) {
    const std::vector<std::string> headers = someHeaders(6);
    ASSERT_GE(headers.size(), 3u);
    prompter.openFiles(headers);
    frame->command(CmdOpen);
    settle();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->caption(), headers.back());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), active());
    // Esc shrinks each file's only view in turn, the last opened first.
    for (size_t i = headers.size() - 1; i > 0; --i) {
        press(Qt::Key_Escape);
        ASSERT_NE(active(), nullptr);
        EXPECT_EQ(active()->caption(), headers[i - 1]);
        EXPECT_EQ(QApplication::focusWidget(), active()->editor());
    }
}

// Answers every box with OK, noting the title each view shows behind it
// ("hidden" for a view not shown).
class TitlesBehindBoxes : public Prompter {
public:
    std::vector<std::vector<std::string>> seen; // per box, the views' titles in table order

    BoxAnswer message(const MessageBox&) override {
        std::vector<std::string> titles;
        for (ViewWindow* view : ViewTable)
            if (view)
                titles.push_back(view->isVisible() ? view->windowTitle().toStdString() : "hidden");
        seen.push_back(titles);
        return BoxAnswer::Ok;
    }
    std::optional<std::vector<std::string>> openFileNames(const FileDialog&) override {
        ADD_FAILURE() << "no file dialog expected";
        return std::nullopt;
    }
    std::optional<std::string> saveFileName(const FileDialog&) override {
        ADD_FAILURE() << "no file dialog expected";
        return std::nullopt;
    }
    int runDialog(QDialog&) override {
        ADD_FAILURE() << "no dialog expected";
        return 0;
    }
};

TEST_F(BatchOpen, ABoxDuringTheBatchShowsOverTitledViews) {
    const std::vector<std::string> headers = someHeaders(4);
    ASSERT_GE(headers.size(), 4u);
    const std::string missing = pathIn("missing.c");
    const std::string unreadable = makeFile("unreadable.c", "int x;\n");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const bool canReadAnyway = ::access(unreadable.c_str(), R_OK) == 0; // root reads it anyway
    std::vector<std::string> paths{headers[0], headers[1], missing, headers[2], headers[3]};
    if (!canReadAnyway)
        paths.push_back(unreadable);

    TitlesBehindBoxes boxes;
    setPrompter(&boxes);
    openCommandLineFiles(paths);
    setPrompter(&prompter);
    settle();

    // The failed file leaves an empty view of its own behind the box.
    const std::vector<std::string> atFirstBox{headers[0], headers[1], "[Untitled]"};
    ASSERT_EQ(boxes.seen.size(), canReadAnyway ? 1u : 2u);
    EXPECT_EQ(boxes.seen[0], atFirstBox);
    if (!canReadAnyway) {
        EXPECT_EQ(boxes.seen[1], (std::vector<std::string>{headers[0], headers[1], "[Untitled]",
                                                           headers[2], headers[3], "[Untitled]"}));
    }
    // And once the batch is through, every view is shown with its caption.
    for (ViewWindow* view : ViewTable) {
        if (view) {
            EXPECT_TRUE(view->isVisible());
            EXPECT_EQ(view->windowTitle().toStdString(), view->caption());
        }
    }
    std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
}

TEST_F(BatchOpen, ViewsHoldNoTitleUntilTheBatchEnds) {
    const std::vector<std::string> headers = someHeaders(3);
    ASSERT_GE(headers.size(), 3u);
    {
        ViewBatch batch;
        for (const std::string& path : headers)
            openFile(path, true);
        for (ViewWindow* view : ViewTable) {
            if (view) {
                EXPECT_EQ(view->windowTitle().toStdString(), "") << view->caption();
            }
        }
    }
    int titled = 0;
    for (ViewWindow* view : ViewTable)
        if (view) {
            EXPECT_EQ(view->windowTitle().toStdString(), view->caption());
            ++titled;
        }
    EXPECT_EQ(titled, 3);
}

} // namespace
} // namespace q32::test
