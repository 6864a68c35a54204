// A fresh frame (FrameFixture) with the lookup's record at its start-up
// values before and after each test.
#pragma once

#include "frame_fixture.h"

#include "navigation/definition_lookup.h"
#include "platform/editor.h"

namespace q32::test {

class LookupFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        resetLookupRecord();
    }
    void TearDown() override {
        resetLookupRecord();
        FrameFixture::TearDown();
    }
    // Esc from a lookup's view back to `to`: a first Esc closes the list of
    // definitions when one is shown.
    void escapeBack(ViewWindow* to) {
        if (active() && active()->editor()->send(QsciScintillaBase::SCI_AUTOCACTIVE))
            press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        EXPECT_EQ(active(), to);
    }
};

} // namespace q32::test
