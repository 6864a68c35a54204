// A prompter for tests: answers from a queue and records every box shown.
// A box, file dialog or dialog that the script did not expect fails the test.
#pragma once

#include "platform/prompter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace q32::test {

struct ShownBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    BoxButtons buttons;
    QWidget* owner;
    std::optional<BoxAnswer> defaultButton;
    std::string yesLabel;
    std::string noLabel;
};

struct ShownFileDialog {
    bool save;
    FileDialog request;
};

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // What the next message box answers.
    void answer(BoxAnswer a) { answers_.push_back(a); }
    // The next box is a notice, confirmed with OK.
    void expectNotice() { answers_.push_back(BoxAnswer::Ok); }
    // What the next Open dialog returns (nothing: cancelled).
    void openFiles(std::optional<std::vector<std::string>> names) {
        opens_.push_back(std::move(names));
    }
    // What the next Save As dialog returns (nothing: cancelled).
    void saveAs(std::optional<std::string> name) { saves_.push_back(std::move(name)); }
    // Fills and confirms the next modal dialog; returns its result code.
    void dialog(std::function<int(QDialog&)> step) { dialogs_.push_back(std::move(step)); }

    const std::vector<ShownBox>& boxes() const { return boxes_; }
    const std::vector<ShownFileDialog>& fileDialogs() const { return fileDialogs_; }
    void clearRecord() {
        boxes_.clear();
        fileDialogs_.clear();
    }
    // True when every scripted answer was used.
    bool exhausted() const {
        return answers_.empty() && opens_.empty() && saves_.empty() && dialogs_.empty();
    }

    BoxAnswer message(const MessageBox& box) override;
    std::optional<std::vector<std::string>> openFileNames(const FileDialog& dialog) override;
    std::optional<std::string> saveFileName(const FileDialog& dialog) override;
    int runDialog(QDialog& dialog) override;

private:
    std::deque<BoxAnswer> answers_;
    std::deque<std::optional<std::vector<std::string>>> opens_;
    std::deque<std::optional<std::string>> saves_;
    std::deque<std::function<int(QDialog&)>> dialogs_;
    std::vector<ShownBox> boxes_;
    std::vector<ShownFileDialog> fileDialogs_;
};

} // namespace q32::test
