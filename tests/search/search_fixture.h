// A frame with a fresh SearchState, and helpers for the search dialogs.
#pragma once

#include "dialog_driving.h"
#include "frame_fixture.h"
#include "search/dialog_controls.h"

#include "search/guarded_search.h"
#include "search/search_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace q32::test {

class SearchFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        resetSearchState();
        searchGuard() = SearchGuard{};
    }
    void TearDown() override {
        FrameFixture::TearDown();
        resetSearchState();
        searchGuard() = SearchGuard{};
    }

    // A view on a new file with these bytes, coloured by its extension.
    ViewWindow* openText(const std::string& name, const std::string& bytes) {
        return open(makeFile(name, bytes));
    }
    Editor& editor() const { return *active()->editor(); }
    std::string selected() const {
        return editor().textRange(editor().selectionStart(), editor().selectionEnd());
    }
    // The boxes shown since the last call, as their texts.
    std::vector<std::string> takeBoxes() {
        std::vector<std::string> texts;
        for (const ShownBox& b : prompter.boxes())
            texts.push_back(b.text);
        prompter.clearRecord();
        return texts;
    }
};

} // namespace q32::test
