// A fresh frame window with a scripted prompter and a temporary folder.
#pragma once

#include "scripted_prompter.h"

#include "app/frame_window.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace q32::test {

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the temporary folder with the given bytes; returns its path.
    std::string makeFile(const std::string& name, const std::string& bytes);
    std::string pathIn(const std::string& name) const;
    static std::string readFile(const std::string& path);

    // Open a file as the Open dialog would (not quiet).
    ViewWindow* open(const std::string& path);
    ViewWindow* active() const { return activeView(); }
    int liveViews() const;
    // Sends a key press to the focus widget of the frame (the active editor).
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Types text into the active editor as key presses.
    void type(const std::string& text);
    // Lets deferred deletions and events run.
    static void settle();
    // Closes the frame without questions and puts a fresh one in its place.
    void replaceFrame();

    ScriptedPrompter prompter;
    std::unique_ptr<FrameWindow> frame;
    QTemporaryDir dir;

private:
    void makeFrame();
    void dropFrame();
};

} // namespace q32::test
