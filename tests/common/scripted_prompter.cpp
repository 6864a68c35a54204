/*
 * Installs itself as the program's prompter for as long as it lives. It answers message boxes,
 * Open dialogs, Save As dialogs and modal dialogs from four queues, each first in, first out.
 * Boxes and file dialogs are recorded before they are answered. When a queue is empty, it adds a
 * test failure and gives a cancelling answer instead.
 */
#include "scripted_prompter.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace q32::test {

ScriptedPrompter::ScriptedPrompter() {
    setPrompter(this);
}

// Unsetting the prompter here stops the program from reaching this object after it is destroyed.
ScriptedPrompter::~ScriptedPrompter() {
    setPrompter(nullptr);
}

BoxAnswer ScriptedPrompter::message(const MessageBox& box) {
    boxes_.push_back({box.text, box.caption, box.icon, box.buttons, box.owner, box.defaultButton,
                      box.yesLabel, box.noLabel});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected box: \"" << box.text << "\" (" << box.caption << ")";
        // A box with only an OK button is answered OK; a box with any other set of buttons gets
        // Cancel.
        return box.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
    const BoxAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::vector<std::string>> ScriptedPrompter::openFileNames(const FileDialog& dialog) {
    fileDialogs_.push_back({false, dialog});
    if (opens_.empty()) {
        ADD_FAILURE() << "unexpected Open dialog";
        return std::nullopt;
    }
    auto names = std::move(opens_.front());
    opens_.pop_front();
    return names;
}

std::optional<std::string> ScriptedPrompter::saveFileName(const FileDialog& dialog) {
    fileDialogs_.push_back({true, dialog});
    if (saves_.empty()) {
        ADD_FAILURE() << "unexpected Save As dialog";
        return std::nullopt;
    }
    auto name = std::move(saves_.front());
    saves_.pop_front();
    return name;
}

int ScriptedPrompter::runDialog(QDialog& dialog) {
    if (dialogs_.empty()) {
        ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
        return 0;
    }
    auto step = std::move(dialogs_.front());
    dialogs_.pop_front();
    return step(dialog);
}

} // namespace q32::test
