// Opening what is no ordinary file, or a file too large: a message, never a
// hang or a crash.
#include "frame_fixture.h"

#include "files/file_loader.h"
#include "files/open_file.h"
#include "views/commands.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32::test {
namespace {

using UnusualFiles = FrameFixture;

// From the Open dialog or the command line (quiet), a named pipe and a
// device each give their box at once, and leave an empty view as any file
// that cannot be read does; the other views are untouched.
TEST_F(UnusualFiles, PipesAndDevicesAreRefusedAtOnce) {
    ViewWindow* work = open(makeFile("work.c", "int x;\n"));
    type("unsaved ");
    const std::string fifo = pathIn("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool quiet;
        std::string reason;
    };
    const Case cases[] = {
        {fifo, false, "This is a named pipe (FIFO), not a regular file."},
        {fifo, true, "This is a named pipe (FIFO), not a regular file."},
        {"/dev/zero", true, "This is a character device, not a regular file."},
        {"/dev/null", false, "This is a character device, not a regular file."},
    };
    for (const Case& c : cases) {
        prompter.clearRecord();
        prompter.expectNotice();
        const auto start = std::chrono::steady_clock::now();
        openFile(c.path, c.quiet);
        settle();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ASSERT_EQ(prompter.boxes().size(), 1u);
        EXPECT_EQ(prompter.boxes()[0].caption, "Could not open");
        EXPECT_EQ(prompter.boxes()[0].text, c.path + "\n\n" + c.reason);
        EXPECT_EQ(active()->caption(), "[Untitled]");
        EXPECT_EQ(active()->editor()->length(), 0);
    }
    EXPECT_EQ(work->editor()->text(), "unsaved int x;\n");
    EXPECT_EQ(work->record()->modified, 1);
}

// Larger than the editor can hold: refused with the reason, without asking.
TEST_F(UnusualFiles, AFileLargerThanTheEditorHoldsIsRefused) {
    const std::string huge = makeFile("huge.log", "");
    ASSERT_EQ(::truncate(huge.c_str(), off_t{3} << 30), 0); // sparse: no disk taken
    prompter.expectNotice();
    openFile(huge, false);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              huge + "\n\n" + std::strerror(EFBIG) +
                  ": the editor holds files of up to 2.1 GB; this one has 3.2 GB.");
    EXPECT_EQ(liveViews(), 1);
}

// Above the measured size, the user is asked first; No opens nothing.
TEST_F(UnusualFiles, VeryLargeFilesAreOpenedOnlyWhenTheUserAgrees) {
    const std::string big = makeFile("big.log", "");
    ASSERT_EQ(::truncate(big.c_str(), off_t(kAskBeforeOpeningAbove) + 1), 0);
    prompter.answer(BoxAnswer::No);
    openFile(big, true);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              big + "\n\nThis file is 268.4 MB. Opening it takes about twice as much memory, and "
                    "some seconds. It has a line of 268.4 MB: the editor lays out a whole line "
                    "at a time, which for a line this long "
                  "takes a long while each time the line is shown or changed. Open it?")
        << "a file of NUL bytes is one line: both reasons";
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_EQ(liveViews(), 0);

    // Just below the size, no question.
    ASSERT_EQ(::truncate(big.c_str(), 1 << 20), 0);
    open(big);
    EXPECT_EQ(active()->editor()->length(), 1 << 20);
}

// A line so long that laying it out takes seconds, each time it changes:
// asked first too. Long files of short lines are not.
TEST_F(UnusualFiles, FilesWithAHugeLineAreOpenedOnlyWhenTheUserAgrees) {
    const std::string oneLine =
        makeFile("minified.js", "x" + std::string(kAskBeforeOpeningLinesAbove, 'a') + "\n");
    prompter.answer(BoxAnswer::No);
    openFile(oneLine, false);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              oneLine + "\n\nIt has a line of 4.2 MB: the editor lays out a whole line at a time, "
                        "which for a line this long "
                  "takes a long while each time the line is shown or changed. Open it?");
    EXPECT_EQ(liveViews(), 0);

    std::string lines;
    while (lines.size() <= kAskBeforeOpeningLinesAbove)
        lines += std::string(99, 'b') + "\r\n";
    ViewWindow* view = open(makeFile("long.log", lines));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->editor()->length(), long(lines.size()));
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

long virtualMemoryBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb)
            return kb * 1024;
    return 0;
}

// Memory runs out while a file goes into the editor: "Could not open" with
// the reason, the program and every other document go on.
TEST_F(UnusualFiles, RunningOutOfMemoryIsReportedNotFatal) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves memory of its own";
    ViewWindow* work = open(makeFile("work.c", "int x;\n"));
    type("unsaved ");
    const std::string big = makeFile("big.log", "");
    ASSERT_EQ(::truncate(big.c_str(), off_t(kAskBeforeOpeningAbove) + (off_t{64} << 20)), 0);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(virtualMemoryBytes()) + (rlim_t{200} << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    prompter.answer(BoxAnswer::Yes); // open it
    prompter.expectNotice();
    openFile(big, false);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &old), 0);
    settle();

    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[1].caption, "Could not open");
    EXPECT_EQ(prompter.boxes()[1].text, big + "\n\n" + std::strerror(ENOMEM));
    EXPECT_EQ(active()->caption(), "[Untitled]");
    EXPECT_EQ(active()->editor()->length(), 0);
    EXPECT_EQ(work->editor()->text(), "unsaved int x;\n");
    // And the editor goes on working.
    type("still here");
    EXPECT_EQ(active()->editor()->text(), "still here");
}

} // namespace
} // namespace q32::test
