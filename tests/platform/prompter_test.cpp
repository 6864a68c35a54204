// The real prompter's boxes, built as they are shown.
#include "platform/prompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace q32::test {
namespace {

TEST(Prompter, AShortTextStillLeavesRoomForTheCaption) {
    // "Not found" under the caption the window manager draws with its icon
    // and buttons: the box is at least the caption and five title heights
    // wide, and a long text still widens it beyond that.
    for (const char* text : {"Not found", "Save changes to \"/a/long/path/to/some/file.c\" "
                                          "before closing? It has changes not yet on disk."}) {
        MessageBox box;
        box.text = text;
        box.caption = "Quillet32 Lookup";
        box.icon = BoxIcon::Warning;
        const auto mb = QtPrompter::makeBox(box);
        const QFontMetrics metrics(QApplication::font());
        const int caption = metrics.horizontalAdvance("Quillet32 Lookup") + 10 * metrics.height();
        EXPECT_GE(mb->sizeHint().width(), caption) << text;
        EXPECT_GE(mb->sizeHint().width(), metrics.horizontalAdvance("It has changes not yet")) << text;
        EXPECT_EQ(mb->windowTitle().toStdString(), "Quillet32 Lookup");
        EXPECT_EQ(mb->text().toStdString(), text);
    }
}

} // namespace
} // namespace q32::test
