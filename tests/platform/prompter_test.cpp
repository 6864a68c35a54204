// The real prompter's boxes, built as they are shown.
#include "platform/prompter.h"

#include "dialog_driving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace q32::test {
namespace {

// The same size and content checks run for both a short and a long text.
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
        // The lower bound is the caption's advance plus ten line heights of the application font,
        // measured with the font the box itself uses.
        const int caption = metrics.horizontalAdvance("Quillet32 Lookup") + 10 * metrics.height();
        EXPECT_GE(mb->sizeHint().width(), caption) << text;
        // Both texts must meet this bound, so the short text passes only if the box is widened for
        // reasons other than its own text.
        EXPECT_GE(mb->sizeHint().width(), metrics.horizontalAdvance("It has changes not yet")) << text;
        EXPECT_EQ(mb->windowTitle().toStdString(), "Quillet32 Lookup");
        EXPECT_EQ(mb->text().toStdString(), text);
    }
}

TEST(Prompter, TheBoxHasTheDefaultButtonAndTheLabelsAskedFor) {
    // Each row gives the buttons, the default asked for (if any), the button expected to exist and
    // optional custom labels.
    struct Case {
        BoxButtons buttons;
        std::optional<BoxAnswer> asked;
        QMessageBox::StandardButton expected; // with nothing asked: a button it has
        std::string yes, no; // labels asked for ("": the standard ones)
    };
    const Case cases[] = {
        {BoxButtons::YesNo, std::nullopt, QMessageBox::Yes, "", ""},
        {BoxButtons::YesNo, BoxAnswer::No, QMessageBox::No, "", ""},
        {BoxButtons::YesNoCancel, BoxAnswer::Cancel, QMessageBox::Cancel, "", ""},
        {BoxButtons::YesNoCancel, BoxAnswer::Yes, QMessageBox::Yes, "Save All", "Discard All"},
        {BoxButtons::Ok, BoxAnswer::Ok, QMessageBox::Ok, "", ""},
    };
    for (const Case& c : cases) {
        MessageBox box;
        box.text = "Question?";
        box.caption = "Quillet32";
        box.buttons = c.buttons;
        box.defaultButton = c.asked;
        box.yesLabel = c.yes;
        box.noLabel = c.no;
        const auto mb = QtPrompter::makeBox(box);
        // Asserting the button exists first keeps the default-button comparison from matching two
        // null pointers.
        ASSERT_NE(mb->button(c.expected), nullptr);
        if (c.asked) {
            EXPECT_TRUE(mb->defaultButton() == mb->button(c.expected)) << int(c.buttons);
        } else {
            // With no default asked, makeBox leaves defaultButton unset, so the toolkit picks one
            // when the box is shown.
            EXPECT_EQ(mb->defaultButton(), nullptr) << "the toolkit's choice";
        }
        // Only the buttons the box has are checked, so the Ok row checks no labels.
        if (QAbstractButton* yes = mb->button(QMessageBox::Yes)) {
            // An empty label in the row means the standard text, including its mnemonic ampersand.
            EXPECT_EQ(yes->text().toStdString(), c.yes.empty() ? "&Yes" : c.yes);
        }
        if (QAbstractButton* no = mb->button(QMessageBox::No)) {
            EXPECT_EQ(no->text().toStdString(), c.no.empty() ? "&No" : c.no);
        }
    }
}

TEST(Prompter, TheFileDialogShowsItsCaption) {
    // One prompter serves both captions, so a caption set for one dialog must not carry over to
    // the next.
    QtPrompter real;
    for (const char* caption : {"Save Session", "Load Session"}) {
        QString shown;
        FileDialog dialog;
        dialog.caption = caption;
        // The callback stores the title of the dialog it is handed, before Escape is pressed.
        pressOnNextDialog(Qt::Key_Escape, [&](QDialog& d) { shown = d.windowTitle(); });
        const bool saving = std::string(caption) == "Save Session";
        // Escape dismisses the dialog, so both calls are expected to yield nothing.
        if (saving)
            EXPECT_FALSE(real.saveFileName(dialog));
        else
            EXPECT_FALSE(real.openFileNames(dialog));
        EXPECT_EQ(shown.toStdString(), caption);
    }
}

} // namespace
} // namespace q32::test
