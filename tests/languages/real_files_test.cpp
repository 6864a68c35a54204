// Real files look right: every branch of a header's #if coloured as the
// set-up says, and a save that keeps the language does not colour the whole
// document again.
#include "frame_fixture.h"

#include "files/save_file.h"
#include "languages/language_setup.h"
#include "views/commands.h"

#include <fstream>
#include <iterator>
#include <string>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

class RealFiles : public test::FrameFixture {
protected:
    ViewWindow* openCopyOf(const std::string& system, const std::string& name) {
        std::ifstream in(system, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        return bytes.empty() ? nullptr : open(makeFile(name, bytes));
    }
};

int styleAt(const Editor* e, long pos) {
    return static_cast<int>(e->send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

// Code the lexer would think inactive (inside #ifdef of names nothing here
// defines) is coloured with the set-up's styles: no style the set-ups leave
// undefined (64 and up) anywhere, and the keywords, comments and strings of
// those branches in their colours.
TEST_F(RealFiles, EveryPreprocessorBranchIsColoured) {
    const char* headers[] = {"/usr/include/stdio.h", "/usr/include/string.h",
                             "/usr/include/stdlib.h", "/usr/include/unistd.h"};
    int checked = 0;
    for (const char* header : headers) {
        ViewWindow* view = openCopyOf(header, std::string(header).substr(13));
        if (!view)
            continue;
        ++checked;
        Editor* e = view->editor();
        const std::string text = e->text();
        int highest = 0;
        long keywordsInBranches = 0;
        // Read as the program's readers of styles read them, coloured first
        // as far as they read: a file is coloured only as far as it shows.
        for (long pos = 0; pos < e->length(); ++pos)
            highest = std::max(highest, e->colouredStyleAt(pos));
        EXPECT_LT(highest, 64) << header;
        // Each "extern" that begins a line inside an #ifdef block is a keyword.
        for (size_t at = text.find("#ifdef __USE_"); at != std::string::npos;
             at = text.find("#ifdef __USE_", at + 1)) {
            const size_t end = text.find("#endif", at);
            const size_t word = text.find("\nextern ", at);
            if (word == std::string::npos || word > end)
                continue;
            EXPECT_EQ(styleAt(e, long(word) + 1), 5) << header << " at " << word;
            ++keywordsInBranches;
        }
        EXPECT_GT(keywordsInBranches, 0) << header;
    }
    if (checked == 0)
        GTEST_SKIP() << "no C library headers on this machine";
}

// Save keeps the language: the document is not coloured again, so styles
// set by hand stay; Save As to another language colours it again.
TEST_F(RealFiles, SavingWithoutChangingTheLanguageDoesNotColourAgain) {
    ViewWindow* view = open(makeFile("a.c", "int main(void) { return 0; } /* c */\n"));
    Editor* e = view->editor();
    ASSERT_EQ(styleAt(e, 0), 5);
    // Styles set by hand: colouring again would put the keyword's back.
    auto markByHand = [e] {
        e->send(Sci::SCI_STARTSTYLING, 0, 0);
        e->send(Sci::SCI_SETSTYLING, 3, 20);
    };
    type("x");
    e->send(Sci::SCI_COLOURISE, 0, -1);
    markByHand();
    frame->command(CmdSave);
    EXPECT_EQ(styleAt(e, 1), 20) << "not coloured again";
    EXPECT_EQ(frame->statusText(0), "Saved...");

    // The same under a new name with the same language.
    markByHand();
    prompter.saveAs(pathIn("b.h"));
    frame->command(CmdSaveAs);
    EXPECT_EQ(styleAt(e, 1), 20);

    // Another language: set up and coloured again from the start, as the
    // view is painted or the styles are read.
    prompter.saveAs(pathIn("b.py"));
    frame->command(CmdSaveAs);
    EXPECT_EQ(e->lexer(), 2);
    settle();
    EXPECT_NE(e->colouredStyleAt(1), 20);
}

} // namespace
} // namespace q32
