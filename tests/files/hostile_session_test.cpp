// Session files that are damaged, hostile or not sessions at all: the user
// stays in control of how many boxes come.
#include "frame_fixture.h"

#include "files/session.h"
#include "views/commands.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace q32::test {
namespace {

class HostileSessions : public FrameFixture {
protected:
    void TearDown() override {
        lastSessionPath.clear();
        FrameFixture::TearDown();
    }
    void load(const std::string& session) {
        prompter.openFiles(std::vector<std::string>{session});
        frame->command(CmdLoadSession);
        settle();
    }
    std::string missingNames(int count) const {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += pathIn("missing-" + std::to_string(i) + ".c") + "\r\n";
        return text;
    }
};

// Each failed name is named in its box; from the third on, the box offers
// to stop, and Yes stops the load there.
TEST_F(HostileSessions, ALongRunOfMissingFilesCanBeStopped) {
    const std::string session = makeFile("missing.ses", missingNames(100000));
    prompter.expectNotice();
    prompter.expectNotice();
    prompter.answer(BoxAnswer::No);  // go on
    prompter.answer(BoxAnswer::Yes); // stop
    load(session);
    const auto& boxes = prompter.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, "Could not open");
        EXPECT_EQ(boxes[i].icon, BoxIcon::Warning);
        EXPECT_EQ(boxes[i].text.rfind(pathIn("missing-" + std::to_string(i) + ".c") + "\n\n" +
                                          std::strerror(ENOENT),
                                      0),
                  0u)
            << boxes[i].text;
    }
    EXPECT_EQ(boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(boxes[1].buttons, BoxButtons::Ok);
    EXPECT_EQ(boxes[2].buttons, BoxButtons::YesNo);
    EXPECT_EQ(boxes[2].text, pathIn("missing-2.c") + "\n\n" + std::strerror(ENOENT) +
                                 "\n\n3 names of this session could not be opened. Stop loading "
                                 "it? (99997 more names are left.)");
    EXPECT_EQ(liveViews(), 4) << "each failed name leaves its empty view, as a single open does";
    EXPECT_EQ(lastSessionPath, session);
}

// Binary garbage: names up to the first NUL, each failing; still stoppable,
// and names too long to read are shown by their two ends.
TEST_F(HostileSessions, BinaryGarbageIsStoppable) {
    std::mt19937 random(13);
    std::string garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(1 + random() % 255);
    garbage += std::string("\0after the end\n", 15);
    const std::string session = makeFile("garbage.ses", garbage);
    prompter.expectNotice();
    prompter.expectNotice();
    prompter.answer(BoxAnswer::Yes);
    load(session);
    ASSERT_EQ(prompter.boxes().size(), 3u);
    for (const ShownBox& box : prompter.boxes()) {
        EXPECT_EQ(box.caption, "Could not open");
        EXPECT_LT(box.text.size(), 1300u) << "long names are cut for the box";
    }
    EXPECT_EQ(liveViews(), 3);
}

// A full view table ends the load with one message saying how much is left.
TEST_F(HostileSessions, AFullViewTableEndsTheLoadWithOneMessage) {
    const std::string a = makeFile("a.c", "a"), b = makeFile("b.c", "b"), c = makeFile("c.c", "c");
    for (int i = 0; i < kViewSlots - 2; ++i)
        ASSERT_NE(createView(), nullptr);
    const std::string session = makeFile("three.ses", a + "\n" + b + "\n" + c + "\n" + a + "\n");
    prompter.expectNotice();
    load(session);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              "Too many windows are open. The last 2 of the session's names were not opened.");
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_EQ(liveViews(), kViewSlots);
    EXPECT_EQ(ViewTable[kViewSlots - 1]->record()->path, b);
}

// Session files that are no files, or far too large, are refused at once.
TEST_F(HostileSessions, SpecialAndHugeSessionFilesAreRefused) {
    const std::string fifo = pathIn("pipe.ses");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = makeFile("huge.ses", "");
    ASSERT_EQ(::truncate(huge.c_str(), off_t(kLargestSessionFile) + 1), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {fifo, "This is a named pipe (FIFO), not a regular file."},
        {"/dev/zero", "This is a character device, not a regular file."},
        {huge, std::strerror(EFBIG)},
    };
    for (const Case& c : cases) {
        prompter.clearRecord();
        prompter.expectNotice();
        load(c.path);
        ASSERT_EQ(prompter.boxes().size(), 1u);
        EXPECT_EQ(prompter.boxes()[0].caption, "Cannot load session");
        EXPECT_EQ(prompter.boxes()[0].text, c.path + "\n\n" + c.reason);
    }
    EXPECT_EQ(liveViews(), 0);
    EXPECT_EQ(lastSessionPath, "");
}

} // namespace
} // namespace q32::test
