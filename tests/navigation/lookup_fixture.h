// A fresh frame (FrameFixture) with the lookup's record at its start-up
// values before and after each test.
#pragma once

#include "frame_fixture.h"

#include "navigation/definition_lookup.h"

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
};

} // namespace q32::test
