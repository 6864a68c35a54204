// Tile, from the Window menu, with more views than can be read side by side.
#include "frame_fixture.h"

#include "views/commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace q32::test {
namespace {

using Tile = FrameFixture;

// Where tiling puts view `i` of `n` in an area of `area`.
QRect tiledPlace(int i, int n, QSize area, bool sideBySide) {
    // The length is along the tiling direction: width side by side, height otherwise.
    const int length = sideBySide ? area.width() : area.height();
    // at(k) rounds k·length/n to the nearest pixel. With length 1000 and n 3, the edges are 0,
    // 333, 667 and 1000, so the widths are 333, 334 and 333. Neighbours share an edge, leaving no
    // gap.
    const auto at = [&](int k) { return static_cast<int>(double(k) * length / n + 0.5); };
    const int from = at(i), to = at(i + 1);
    return sideBySide ? QRect(from, 0, to - from, area.height())
                      : QRect(0, from, area.width(), to - from);
}

// The columns and lines of text the view's editor shows.
QSize textShown(ViewWindow* view) {
    Editor* e = view->editor();
    // The left and right padding are added to every margin column's width.
    long margins = e->send(QsciScintillaBase::SCI_GETMARGINLEFT) +
                   e->send(QsciScintillaBase::SCI_GETMARGINRIGHT);
    for (int m = 0; m < e->send(QsciScintillaBase::SCI_GETMARGINS); ++m)
        margins += e->marginWidth(m);
    // One column is the width of "n" in the default style. The columns shown are the usable width
    // divided by it, rounded down.
    const long column = e->textWidth(QsciScintillaBase::STYLE_DEFAULT, "n");
    return QSize(static_cast<int>((e->viewport()->width() - margins) / column),
                 static_cast<int>(e->send(QsciScintillaBase::SCI_LINESONSCREEN)));
}

TEST_F(Tile, TilesOnlyWhatCanBeReadAndSaysWhyWhenItCannot) {
    // All: every view is tiled. ActiveFile: only the views of the active file. Nothing: no view
    // moves.
    enum Outcome { All, ActiveFile, Nothing };
    struct Case {
        const char* name;
        int otherFiles;  // one view each, opened first
        int activeViews; // of active.c, opened last
        Outcome outcome;
        std::string status; // "" for the status bar as it was
    };
    // The limit is 20 columns by 5 lines. Twelve views are too small, while the two of active.c
    // fit. When active.c itself has twelve views, nothing is tiled.
    const Case cases[] = {
        {"two views", 1, 1, All, ""},
        {"twelve views, two of the active file", 10, 2, ActiveFile,
         "Tiled only the views of active.c: 12 views would be smaller than 20 columns by 5 "
         "lines"},
        {"twelve views of the active file among others", 2, 12, Nothing,
         "Too many views to tile: even the 12 views of active.c would be smaller than 20 "
         "columns by 5 lines"},
        {"twelve views of one file", 0, 12, Nothing,
         "Too many views to tile: 12 views would be smaller than 20 columns by 5 lines"},
    };
    for (const bool sideBySide : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sideBySide ? ", side by side" : ", one above another"));
            replaceFrame();
            std::string text;
            // Forty long lines make each view hold text, whatever its size.
            for (int i = 0; i < 40; ++i)
                text += "a line of text long enough to fill a view, number " + std::to_string(i) + "\n";
            for (int i = 0; i < c.otherFiles; ++i)
                open(makeFile("other" + std::to_string(i) + ".c", text));
            ViewWindow* activeFile = open(makeFile("active.c", text));
            // activeViews − 1 copies, giving activeViews views of active.c.
            for (int i = 1; i < c.activeViews; ++i)
                frame->command(CmdOpenCopy);
            settle();
            ViewWindow* before = active();
            // The last copy opened is active, and it is a view of active.c.
            ASSERT_EQ(before->record(), activeFile->record());
            std::vector<ViewWindow*> views;
            std::map<ViewWindow*, QRect> places;
            for (ViewWindow* view : ViewTable)
                if (view) {
                    views.push_back(view);
                    // Each place is recorded so views left out of tiling can be checked as
                    // unmoved.
                    places[view] = view->geometry();
                }
            ASSERT_EQ(views.size(), size_t(c.otherFiles + c.activeViews));
            // A known status, so an unchanged status bar can be told apart.
            frame->setStatus("before", "before");

            // CmdTileVertical places views side by side; CmdTileHorizontal places them one above
            // another.
            frame->command(sideBySide ? CmdTileVertical : CmdTileHorizontal);
            settle();

            // Tiling does not change which view is active.
            EXPECT_EQ(active(), before);
            EXPECT_EQ(frame->statusText(1), c.status.empty() ? "before" : c.status);
            std::vector<ViewWindow*> tiled;
            // Views are expected in tiling order, which is ViewTable order.
            for (ViewWindow* view : views)
                if (c.outcome == All || (c.outcome == ActiveFile && view->record() == before->record()))
                    tiled.push_back(view);
            const QSize area = frame->mdiArea()->viewport()->size();
            for (size_t i = 0; i < tiled.size(); ++i) {
                EXPECT_EQ(tiled[i]->geometry(), tiledPlace(int(i), int(tiled.size()), area, sideBySide))
                    << "tiled view " << i;
                const QSize shown = textShown(tiled[i]);
                // Every tiled view keeps at least 20 columns by 5 lines.
                EXPECT_GE(shown.width(), 20) << "columns of view " << i;
                EXPECT_GE(shown.height(), 5) << "lines of view " << i;
            }
            for (ViewWindow* view : views) {
                if (std::find(tiled.begin(), tiled.end(), view) == tiled.end()) {
                    EXPECT_EQ(view->geometry(), places[view]) << "a view not tiled stays";
                }
            }
            if (c.outcome == ActiveFile) {
                // The tiled views are over the others, the active one on top.
                const QList<QMdiSubWindow*> stacked =
                    frame->mdiArea()->subWindowList(QMdiArea::StackingOrder);
                // StackingOrder runs from bottom to top, so the tiled views must be the last
                // entries.
                ASSERT_GE(stacked.size(), qsizetype(tiled.size()));
                for (qsizetype i = stacked.size() - qsizetype(tiled.size()); i < stacked.size(); ++i)
                    EXPECT_EQ(qobject_cast<ViewWindow*>(stacked[i])->record(), before->record());
                // The active view is on top of everything.
                EXPECT_EQ(stacked.back(), before);
            }
        }
    }
}

} // namespace
} // namespace q32::test
