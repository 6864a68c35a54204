// Which view is active after a view goes, and the window list staying true,
// driven as the user does it: keys typed wherever the focus is, several files,
// copies and hidden views, and every way of closing a view.
#include "frame_fixture.h"

#include "app/window_list.h"
#include "views/commands.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace q32::test {
namespace {

class Activation : public FrameFixture {
protected:
    // Keys go wherever the focus is, as they do for the user; nothing is
    // typed when no widget has the focus.
    void typeAtFocus(const QString& text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the keyboard";
        QTest::keyClicks(target, text);
        settle();
    }

    // File > Open, as the user opens a file: the list follows.
    ViewWindow* open(const std::string& path) {
        prompter.openFiles(std::vector<std::string>{path});
        frame->command(CmdOpen);
        settle();
        return active();
    }

    ViewWindow* openCopy() {
        frame->command(CmdOpenCopy);
        settle();
        return active();
    }

    // The buttons that show pressed, as their labels.
    std::vector<std::string> pressedButtons() const {
        std::vector<std::string> pressed;
        WindowListStrip* strip = frame->windowList();
        for (int i = 0; i < strip->buttonCount(); ++i)
            if (strip->button(i) && strip->button(i)->isChecked())
                pressed.push_back(strip->button(i)->text().toStdString());
        return pressed;
    }

    // A click on the close button in the view's title bar.
    void clickCloseButton(ViewWindow* view) {
        QStyleOptionTitleBar option;
        option.initFrom(view);
        option.rect = QRect(0, 0, view->width(),
                            view->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, view));
        option.titleBarFlags = view->windowFlags();
        option.titleBarState = view->windowState();
        option.subControls = QStyle::SC_All;
        const QPoint at =
            view->style()
                ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, view)
                .center();
        QTest::mouseMove(view, at);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    bool live(ViewWindow* view) const {
        return std::find(ViewTable.begin(), ViewTable.end(), view) != ViewTable.end();
    }
};

TEST_F(Activation, TheViewUnderneathComesBackByEveryRoute) {
    // Every route by which the user closes the active view.
    struct CloseRoute {
        const char* name;
        std::function<void(ViewWindow*)> close;
    };
    const std::vector<CloseRoute> routes = {
        {"Esc", [this](ViewWindow*) { press(Qt::Key_Escape); }},
        {"File > Close", [this](ViewWindow*) { frame->command(CmdClose); }},
        {"Ctrl+W", [this](ViewWindow*) { press(Qt::Key_W, Qt::ControlModifier); }},
        {"title bar close button", [this](ViewWindow* v) { clickCloseButton(v); }},
    };
    for (const CloseRoute& route : routes) {
        SCOPED_TRACE(route.name);
        const std::string a = makeFile(std::string("a_") + route.name[0] + ".c", "alpha\n");
        const std::string b = makeFile(std::string("b_") + route.name[0] + ".c", "beta\n");
        ViewWindow* aView = open(a);
        ViewWindow* bView = open(b);
        ASSERT_EQ(active(), bView);

        ViewWindow* copy = openCopy();
        ASSERT_NE(copy, bView);
        typeAtFocus("X");
        route.close(copy);
        EXPECT_FALSE(live(copy)) << "the copy is gone";
        EXPECT_EQ(active(), bView) << "b's own view, right underneath, is active again";
        EXPECT_EQ(QApplication::focusWidget(), bView->editor());
        typeAtFocus("Y");
        EXPECT_EQ(bView->editor()->text(), "YXbeta\n");
        EXPECT_EQ(aView->editor()->text(), "alpha\n") << "the other file got nothing";
        EXPECT_EQ(pressedButtons(),
                  std::vector<std::string>{"2: " + b.substr(b.rfind('/') + 1) + "*"});

        // Leave nothing behind for the next route.
        bView->editor()->undo();
        bView->editor()->undo();
        frame->command(CmdCloseKeepInMemory); // b's only view: minimised
        settle();
        EXPECT_EQ(active(), aView) << "a file's only view shrinks and the one before comes back";
        for (ViewWindow* view : {aView, bView})
            view->close();
        settle();
        ASSERT_EQ(liveViews(), 0);
    }
}

TEST_F(Activation, FiveCopiesUnwindOneByOneAndNeverToAnotherFile) {
    ViewWindow* aView = open(makeFile("a.c", "a\n"));
    ViewWindow* bView = open(makeFile("b.c", "b\n"));
    std::vector<ViewWindow*> stack{bView};
    for (int i = 0; i < 5; ++i)
        stack.push_back(openCopy());
    while (stack.size() > 1) {
        press(Qt::Key_Escape);
        stack.pop_back();
        EXPECT_EQ(active(), stack.back()) << stack.size() << " views of b left";
        EXPECT_FALSE(aView->isMinimized());
    }
    EXPECT_EQ(active(), bView);
    EXPECT_TRUE(aView->isVisible());
}

TEST_F(Activation, AHiddenViewIsNeverChosenWhileAViewIsShown) {
    ViewWindow* aView = open(makeFile("a.c", "a\n"));
    ViewWindow* bView = open(makeFile("b.c", "beta\n"));
    press(Qt::Key_2, Qt::AltModifier); // b alone on screen; a is hidden
    ASSERT_FALSE(aView->isVisible());
    ASSERT_EQ(active(), bView);
    openCopy();
    press(Qt::Key_Escape);
    EXPECT_EQ(active(), bView);
    EXPECT_FALSE(aView->isVisible()) << "still hidden";
    typeAtFocus("Y");
    EXPECT_EQ(bView->editor()->text(), "Ybeta\n");

    // b's only shown view shrinks: the file active before, a, comes forward
    // with the keyboard, as closing a tab does; the menus stay usable.
    press(Qt::Key_Escape);
    EXPECT_TRUE(bView->isMinimized());
    EXPECT_EQ(active(), aView);
    EXPECT_TRUE(aView->isVisible());
    EXPECT_FALSE(bView->isVisible());
    EXPECT_TRUE(frame->menus().isTopLevelEnabled(MenuEdit));
    EXPECT_EQ(pressedButtons(), std::vector<std::string>{"1: a.c"});
    typeAtFocus("X");
    EXPECT_EQ(aView->editor()->text(), "Xa\n");
    EXPECT_EQ(bView->editor()->text(), "Ybeta\n");

    // Choosing b in the list brings its view back and the keyboard with it.
    press(Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(active(), bView);
    EXPECT_FALSE(bView->isMinimized());
    EXPECT_TRUE(frame->menus().isTopLevelEnabled(MenuEdit));
    typeAtFocus("Z");
    EXPECT_EQ(bView->editor()->text(), "YZbeta\n");

    // Closed rather than shrunk, the last view of a file gives the keyboard
    // to the file before in the same way.
    ViewWindow* cView = open(makeFile("c.c", "c\n"));
    ASSERT_EQ(active(), cView);
    frame->command(CmdClose);
    settle();
    EXPECT_EQ(active(), bView);
    EXPECT_TRUE(bView->isVisible());
}

TEST_F(Activation, ClosingABackgroundViewKeepsTheActiveOne) {
    ViewWindow* aView = open(makeFile("a.c", "a\n"));
    ViewWindow* bView = open(makeFile("b.c", "b\n"));
    ASSERT_EQ(active(), bView);
    aView->close();
    settle();
    EXPECT_EQ(active(), bView);
    EXPECT_EQ(QApplication::focusWidget(), bView->editor());
    ASSERT_EQ(frame->windowList()->buttonCount(), 1);
    EXPECT_EQ(pressedButtons(), std::vector<std::string>{"1: b.c"});
}

TEST_F(Activation, ExitCancelledHalfWayLeavesATrueList) {
    const std::string a = makeFile("a.c", "a\n"), b = makeFile("b.c", "b\n");
    open(a);
    ViewWindow* bView = open(b);
    typeAtFocus("edit ");
    prompter.answer(BoxAnswer::Cancel);
    frame->command(CmdExit);
    settle();
    ASSERT_EQ(liveViews(), 1);
    EXPECT_EQ(active(), bView);
    WindowListStrip* strip = frame->windowList();
    ASSERT_EQ(strip->buttonCount(), 1);
    EXPECT_EQ(strip->button(0)->text(), "1: b.c*");
    EXPECT_EQ(pressedButtons(), std::vector<std::string>{"1: b.c*"});
}

TEST_F(Activation, ButtonsNameTheirPathAndMarkUnsavedChanges) {
    QDir(dir.path()).mkdir("one");
    QDir(dir.path()).mkdir("two");
    const std::string first = makeFile("one/main.c", "1\n"), second = makeFile("two/main.c", "2\n");
    open(first);
    ViewWindow* secondView = open(second);
    WindowListStrip* strip = frame->windowList();
    ASSERT_EQ(strip->buttonCount(), 2);
    EXPECT_EQ(strip->button(0)->toolTip().toStdString(), first);
    EXPECT_EQ(strip->button(1)->toolTip().toStdString(), second);

    typeAtFocus("x");
    EXPECT_EQ(strip->button(1)->text(), "2: main.c*");
    EXPECT_EQ(strip->button(0)->text(), "1: main.c");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(strip->button(1)->text(), "2: main.c");
    secondView->editor()->undo(); // away from the save point again, without a key
    settle();
    EXPECT_EQ(strip->button(1)->text(), "2: main.c*");
    secondView->editor()->redo();
}

TEST_F(Activation, AMinimisedViewShowsItsFileName) {
    const std::string path = makeFile("with_a_long_name.c", "x\n");
    ViewWindow* view = open(path);
    EXPECT_EQ(view->windowTitle().toStdString(), path);
    press(Qt::Key_Escape);
    ASSERT_TRUE(view->isMinimized());
    EXPECT_EQ(view->windowTitle(), "with_a_long_name.c");
    EXPECT_EQ(view->caption(), path) << "the caption itself is unchanged";
    view->showNormal();
    EXPECT_EQ(view->windowTitle().toStdString(), path);
}

TEST_F(Activation, ViewsStayLargeAndKeepFillingTheArea) {
    QMdiArea* area = frame->mdiArea();
    ViewWindow* view = open(makeFile("fills.c", "x\n"));
    EXPECT_EQ(view->geometry(), area->viewport()->rect()) << "an opened file fills the area";

    // A copy, an empty view: cascaded, and most of the area.
    ViewWindow* copy = openCopy();
    frame->command(CmdNew);
    settle();
    ViewWindow* fresh = active();
    for (ViewWindow* v : {copy, fresh}) {
        EXPECT_GE(v->width(), area->viewport()->width() * 3 / 4);
        EXPECT_GE(v->height(), area->viewport()->height() * 3 / 4);
    }
    EXPECT_NE(copy->geometry().topLeft(), fresh->geometry().topLeft()) << "cascaded";

    frame->command(CmdCascade);
    settle();
    for (ViewWindow* v : {view, copy, fresh}) {
        EXPECT_GE(v->width(), area->viewport()->width() * 3 / 4);
        EXPECT_GE(v->height(), area->viewport()->height() * 3 / 4);
        EXPECT_TRUE(area->viewport()->rect().contains(v->geometry()));
    }
    EXPECT_EQ(active(), fresh) << "the active view stays active and on top";

    // Full size with scroll bars showing: they go, and no gap is left.
    copy->setGeometry(40, 40, area->viewport()->width() + 300, area->viewport()->height() + 300);
    settle();
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    press(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    for (ViewWindow* v : {view, copy, fresh})
        EXPECT_EQ(v->geometry(), area->viewport()->rect());

    // Then the frame changes size and the list takes rows.
    frame->resize(1000, 700);
    settle();
    for (ViewWindow* v : {view, copy, fresh})
        EXPECT_EQ(v->geometry(), area->viewport()->rect());
    for (int i = 0; i < 14; ++i)
        open(makeFile("another_file_with_a_long_name_" + std::to_string(i) + ".txt", "y"));
    frame->resize(420, 600);
    settle();
    ASSERT_GT(frame->windowList()->height(), 2 * frame->windowList()->button(0)->height());
    for (ViewWindow* v : {view, copy, fresh})
        EXPECT_EQ(v->geometry(), area->viewport()->rect()) << "no clipped title bar";

    // Tiled views keep their shares; a view the user moves keeps its place.
    frame->command(CmdTileHorizontal);
    frame->resize(800, 640);
    settle();
    int bottom = 0;
    for (ViewWindow* v : ViewTable)
        if (v && v->isVisible() && !v->isMinimized())
            bottom = std::max(bottom, v->geometry().bottom());
    EXPECT_EQ(bottom, area->viewport()->rect().bottom());
    fresh->setGeometry(10, 10, 200, 100);
    frame->resize(820, 650);
    settle();
    EXPECT_EQ(fresh->geometry(), QRect(10, 10, 200, 100));
}

TEST_F(Activation, EveryViewShowsTheProgramsIcon) {
    ViewWindow* view = open(makeFile("icon.c", "x\n"));
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the icon's image loads";
    EXPECT_FALSE(view->windowIcon().isNull());
    EXPECT_EQ(view->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(Activation, OptionItemsAreCheckableFromTheStart) {
    for (int id : std::initializer_list<int>{CmdReadOnly, CmdWrapLines, CmdMonospacedFont,
                                             CmdTabWidth1, CmdTabWidth8, CmdCalltipsEnabled,
                                             CmdAutoIndentation, CmdZoomFirst + 80}) {
        SCOPED_TRACE(id);
        ASSERT_NE(frame->menus().action(id), nullptr);
        EXPECT_TRUE(frame->menus().action(id)->isCheckable());
    }
    EXPECT_FALSE(frame->menus().action(CmdSave)->isCheckable());
}

} // namespace
} // namespace q32::test
