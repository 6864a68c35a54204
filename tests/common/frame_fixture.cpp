/*
 * Gives each test a fresh, shown frame window, a temporary folder and a scripted prompter, and
 * drives the frame by opening files and sending keys. Every step that acts on the GUI ends in
 * settle, so posted events and deferred deletions have run before the test checks anything. SetUp
 * and TearDown both reset shared state and clear the write fault, one before building the frame
 * and one after dropping it.
 */
#include "frame_fixture.h"

#include "files/open_file.h"
#include "platform/file_save.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace q32::test {

void FrameFixture::SetUp() {
    resetSharedState();
    clearWriteFault();
    makeFrame();
    ASSERT_TRUE(dir.isValid());
}

void FrameFixture::TearDown() {
    dropFrame();
    clearWriteFault();
    EXPECT_TRUE(prompter.exhausted()) << "scripted answers were left unused";
    resetSharedState();
}

void FrameFixture::makeFrame() {
    frame = std::make_unique<FrameWindow>();
    frame->resize(800, 600);
    frame->show();
    settle();
}

void FrameFixture::dropFrame() {
    // Whatever the test left open goes without questions.
    for (ViewWindow* view : ViewTable)
        if (view && view->record())
            view->record()->modified = 0;
    frame.reset();
    settle();
}

void FrameFixture::replaceFrame() {
    dropFrame();
    resetSharedState();
    makeFrame();
}

std::string FrameFixture::pathIn(const std::string& name) const {
    return dir.path().toStdString() + "/" + name;
}

std::string FrameFixture::makeFile(const std::string& name, const std::string& bytes) {
    const std::string path = pathIn(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string FrameFixture::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ViewWindow* FrameFixture::open(const std::string& path) {
    openFile(path, false);
    settle();
    return activeView();
}

int FrameFixture::liveViews() const {
    int n = 0;
    for (ViewWindow* view : ViewTable)
        n += view ? 1 : 0;
    return n;
}

void FrameFixture::press(int key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    if (!target && activeView())
        target = activeView()->editor();
    if (!target)
        target = frame.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    settle();
}

void FrameFixture::type(const std::string& text) {
    ViewWindow* view = activeView();
    ASSERT_NE(view, nullptr);
    // Line feeds are typed as the Return key.
    size_t start = 0;
    // For example, "ab\ncd" types "ab", then Return, then "cd". A trailing "\n" leads to a last
    // pass where start equals the size, so nl equals start and nothing more is typed.
    while (start <= text.size()) {
        const size_t nl = std::min(text.find('\n', start), text.size());
        if (nl > start)
            QTest::keyClicks(view->editor(), QString::fromUtf8(text.substr(start, nl - start)));
        if (nl < text.size())
            QTest::keyClick(view->editor(), Qt::Key_Return);
        start = nl + 1;
    }
    settle();
}

void FrameFixture::settle() {
    QApplication::processEvents();
    // processEvents alone does not run deferred deletions, so they are sent explicitly. The second
    // pass then runs any events those deletions posted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace q32::test
