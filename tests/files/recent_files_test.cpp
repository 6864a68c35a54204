// File > Recent Files and the frame's place, kept in the user's settings
// between runs; a settings file that cannot serve is passed over in silence.
#include "frame_fixture.h"

#include "files/recent_files.h"
#include "platform/user_settings.h"
#include "views/commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <cstdio>
#include <functional>
#include <fstream>
#include <sys/stat.h>

namespace q32::test {
namespace {

class RecentFiles : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        std::remove(userSettingsPath().c_str());
    }
    void TearDown() override {
        std::remove(userSettingsPath().c_str());
        FrameFixture::TearDown();
    }
    // The entries as the menu shows them on opening.
    QStringList menuEntries() {
        QMenu* menu = frame->menus().submenu(CmdRecentFiles);
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        return texts;
    }
    QStringList shownAs(const std::vector<std::string>& names) {
        QStringList texts;
        for (std::size_t i = 0; i < names.size(); ++i)
            texts << (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("1&0 ")) +
                         QString::fromStdString(pathIn(names[i]));
        return texts;
    }
};

TEST_F(RecentFiles, OpenedAndSavedFilesNewestFirstAtMostTenAndKeptForTheNextRun) {
    EXPECT_EQ(menuEntries(), QStringList{"(Empty)"});
    std::vector<std::string> all;
    for (int i = 1; i <= 11; ++i)
        all.push_back(makeFile("f" + std::to_string(i) + ".c", "x"));
    prompter.openFiles(std::vector<std::string>(all.begin(), all.begin() + 6));
    frame->command(CmdOpen);
    prompter.openFiles(std::vector<std::string>(all.begin() + 6, all.end()));
    frame->command(CmdOpen);
    settle();
    EXPECT_EQ(menuEntries(), shownAs({"f11.c", "f10.c", "f9.c", "f8.c", "f7.c", "f6.c", "f5.c",
                                      "f4.c", "f3.c", "f2.c"}));

    // Saving under a new name puts that name first; so does opening again.
    prompter.saveAs(pathIn("R&D.c"));
    frame->command(CmdSaveAs);
    EXPECT_EQ(menuEntries().first(), "&1 " + QString::fromStdString(pathIn("R&&D.c")));

    // The next run lists the same; choosing an entry opens that file.
    replaceFrame();
    const QStringList entries = menuEntries();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[1], shownAs({"f11.c"})[0].replace("&1", "&2"));
    frame->menus().submenu(CmdRecentFiles)->actions()[2]->trigger();
    settle();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->record()->path, pathIn("f10.c"));
    EXPECT_EQ(menuEntries()[0], shownAs({"f10.c"})[0]);

    // A file gone since is said so and leaves the list.
    std::remove(pathIn("f9.c").c_str());
    prompter.expectNotice();
    frame->menus().submenu(CmdRecentFiles)->actions()[3]->trigger();
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_NE(prompter.boxes()[0].text.find(pathIn("f9.c")), std::string::npos);
    EXPECT_FALSE(menuEntries().join('\n').contains("f9.c"));
    EXPECT_EQ(menuEntries().size(), 9);
}

TEST_F(RecentFiles, FramePlaceIsKeptBetweenRuns) {
    frame->setGeometry(120, 90, 640, 480);
    settle();
    const QRect placed = frame->geometry();
    frame->close();
    frame.reset();
    settle();
    frame = std::make_unique<FrameWindow>();
    frame->restoreStoredGeometry();
    EXPECT_EQ(frame->geometry().size(), placed.size());
    frame->show();
    settle();
    EXPECT_EQ(frame->geometry().size(), placed.size());
}

// The settings name the files the user opened: the file is the user's
// alone, whatever the umask says.
TEST_F(RecentFiles, TheSettingsFileIsReadableByTheUserAlone) {
    const mode_t saved = ::umask(022);
    open(makeFile("secret_plans.txt", "x"));
    writeSetting("probe", QByteArray("1"));
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(userSettingsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Whatever stands where the settings file should be, the program starts,
// lists nothing and says nothing; a pipe must not block it.
TEST_F(RecentFiles, SettingsThatCannotServeAreIgnoredInSilence) {
    const std::string path = userSettingsPath();
    ASSERT_FALSE(path.empty());
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"garbage", [&] { std::ofstream(path) << "\x01\xff[[[=\n@ByteArray(\n\0\0"; }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
        {"entries not written here",
         [&] {
             std::ofstream(path) << "[recentFiles]\n1\\value=relative.c\n2\\value=/a\n"
                                    "3\\value=/a\nsize=3\n[frame]\ngeometry=@ByteArray(xyz)\n";
         }},
    };
    for (const Case& c : cases) {
        c.make();
        replaceFrame();
        frame->restoreStoredGeometry();
        const QStringList entries = menuEntries();
        if (std::string(c.what) == "entries not written here")
            EXPECT_EQ(entries, QStringList{"&1 /a"}) << c.what;
        else
            EXPECT_EQ(entries, QStringList{"(Empty)"}) << c.what;
        // Remembering does not block or fail loudly either.
        rememberRecentFile(pathIn("x.c"));
        EXPECT_TRUE(prompter.boxes().empty()) << c.what;
        ::rmdir(path.c_str());
        std::remove(path.c_str());
    }
}

} // namespace
} // namespace q32::test
