// Enter inserts the line end the file already uses.
#include "frame_fixture.h"

#include "views/commands.h"

namespace q32::test {
namespace {

using LineEndTyping = FrameFixture;

TEST_F(LineEndTyping, EnterFollowsTheFilesFirstLineEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string afterEnter; // Enter typed at the start, then "x"
    };
    const Case cases[] = {
        {"crlf.txt", "a\r\nb\n", "x\r\na\r\nb\n"},
        {"cr.txt", "a\rb\r\n", "x\ra\rb\r\n"},
        {"lf.txt", "a\nb\r\n", "x\na\nb\r\n"},
        {"none.txt", "a", "x\na"},
        {"empty.txt", "", "x\n"},
    };
    for (const Case& c : cases) {
        ViewWindow* view = open(makeFile(c.name, c.bytes));
        type("x\n");
        EXPECT_EQ(view->editor()->text(), c.afterEnter) << c.name;
    }
    // A new document uses LF, and a second view of a CR LF file shares its
    // document's line end.
    frame->command(CmdNew);
    type("n\n");
    EXPECT_EQ(active()->editor()->text(), "n\n");
    open(makeFile("windows.txt", "w\r\n"));
    frame->command(CmdOpenCopy);
    settle();
    active()->editor()->gotoPos(active()->editor()->length());
    type("v\n");
    EXPECT_EQ(active()->editor()->text(), "w\r\nv\r\n");
}

// Auto indentation follows whichever line end Enter inserts.
TEST_F(LineEndTyping, AutoIndentationWorksWithEveryLineEnd) {
    for (const char* bytes : {"    a\r\n", "    a\r", "    a\n"}) {
        ViewWindow* view = open(makeFile("indent" + std::to_string(liveViews()) + ".txt", bytes));
        view->editor()->gotoPos(5);
        type("\nb");
        const std::string eol = std::string(bytes).substr(5);
        EXPECT_EQ(view->editor()->text(), "    a" + eol + "    b" + eol) << bytes;
    }
}

} // namespace
} // namespace q32::test
