// quillet32 --lookup: the same search as F4 from a shell.
#include "app/lookup_command.h"
#include "headless_process.h"
#include "navigation/definition_lookup.h"
#include "views/document_record.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace q32::test {
namespace {

// Fixture for runLookupCommand: files are written to a temporary directory, and output and error
// text are captured in string streams.
class LookupCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared state and the lookup record are reset before and after each test, so an earlier
        // lookup cannot affect the search order or the results.
        resetSharedState();
        resetLookupRecord();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // Deletes objects queued with deleteLater before the reset, since no event loop runs
        // between tests.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetSharedState();
        resetLookupRecord();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir.path().toStdString() + "/" + name;
        // The temporary ofstream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes exact.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int run(const std::string& name, bool prototype, const std::vector<std::string>& paths,
            bool all = false) {
        // Both streams are cleared before each call, so every check sees only that run's text.
        out.str("");
        err.str("");
        return runLookupCommand(name, prototype, paths, out, err, all);
    }

    QTemporaryDir dir;
    std::ostringstream out, err;
};

// foo is called in main.c, declared in util.h and defined in util.c.
const char* kMain = "#include \"util.h\"\n\nint main(void)\n{\n    return foo(1);\n}\n";
const char* kUtilC = "#include \"util.h\"\n\nint foo(int a)\n{\n    return a + 1;\n}\n";
const char* kUtilH = "int foo(int a);\n";

TEST_F(LookupCommand, PrintsWhereTheDefinitionOrPrototypeIs) {
    const std::string main = file("main.c", kMain), h = file("util.h", kUtilH),
                      c = file("util.c", kUtilC);
    EXPECT_EQ(run("foo", false, {main, h, c}), kLookupFound);
    // The format is path:line:column: followed by the source line. Column 5 is where foo starts
    // after "int ".
    EXPECT_EQ(out.str(), c + ":3:5: int foo(int a)\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(run("foo", true, {main, h, c}), kLookupFound);
    EXPECT_EQ(out.str(), h + ":1:5: int foo(int a);\n");
    // A name found nowhere prints nothing and returns kLookupNotFound, with nothing on the error
    // stream either.
    EXPECT_EQ(run("nowhere", false, {main, h, c}), kLookupNotFound);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST_F(LookupCommand, AllPrintsEveryDefinitionInTheOrderF4StepsThroughThem) {
    // One definition per platform back end, the header's prototype, and a
    // mention in a comment: --all lists the four definitions, the active
    // file's first, then the others in the order given; the first line is
    // what the plain lookup prints.
    const std::string main = file("main.c", "int main(void)\n{\n    poll_events(0);\n}\n");
    const std::string h = file("poll.h", "/* poll_events(int) waits. */\nint poll_events(int t);\n");
    std::vector<std::string> paths = {main, h};
    std::string expected;
    for (const char* backend : {"epoll", "kqueue", "select", "poll"}) {
        const std::string text = std::string("#include \"poll.h\"\n\nint\npoll_events(int t)\n{\n    "
                                             "return t; /* ") + backend + " */\n}\n";
        paths.push_back(file(std::string(backend) + ".c", text));
        expected += paths.back() + ":4:1: poll_events(int t)\n";
    }
    EXPECT_EQ(run("poll_events", false, paths, true), kLookupFound);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(run("poll_events", false, paths), kLookupFound);
    // Without all, only the first line of the listing is printed.
    EXPECT_EQ(out.str(), expected.substr(0, expected.find('\n') + 1));
    // Prototypes: the header's; a call statement is none.
    EXPECT_EQ(run("poll_events", true, {main, h}, true), kLookupFound);
    EXPECT_EQ(out.str(), h + ":2:5: int poll_events(int t);\n");
    EXPECT_EQ(run("nowhere", false, paths, true), kLookupNotFound);
    EXPECT_EQ(out.str(), "");
}

TEST_F(LookupCommand, TheFirstFileIsTheActiveOne) {
    // Both define foo; the active file is searched first, then the others in
    // the order given (headers after the rest).
    const std::string h = file("first.h", "static int foo(int a)\n{\n    return a;\n}\n");
    const std::string c = file("second.c", kUtilC);
    EXPECT_EQ(run("foo", false, {h, c}), kLookupFound);
    // first.h comes first, so its static definition wins; column 12 follows "static int ".
    EXPECT_EQ(out.str(), h + ":1:12: static int foo(int a)\n");
    EXPECT_EQ(run("foo", false, {c, h}), kLookupFound);
    EXPECT_EQ(out.str(), c + ":3:5: int foo(int a)\n");
}

// A missing file appears at each i where i % 50 == 3: 3, 53 and so on up to 353, eight in all.
// Each is reported in order, and the search still reaches the definition in the last file.
TEST_F(LookupCommand, UnreadableFilesAreReportedAndTheRestSearched) {
    std::vector<std::string> args;
    std::string expectedErrors;
    for (int i = 0; i < 400; ++i) {
        if (i % 50 == 3) {
            const std::string missing =
                dir.path().toStdString() + "/gone" + std::to_string(i) + ".c";
            args.push_back(missing);
            expectedErrors += "quillet32: " + missing + ": No such file or directory\n";
        } else {
            args.push_back(file("f" + std::to_string(i) + ".c",
                                i == 399 ? "int target = 3;\n" : "int x = target;\n"));
        }
    }
    EXPECT_EQ(run("target", false, args), kLookupFound);
    EXPECT_EQ(out.str(), args.back() + ":1:5: int target = 3;\n");
    EXPECT_EQ(err.str(), expectedErrors);
}

// Runs the built executable with no display in its environment; the test is skipped when the
// binary is absent.
TEST_F(LookupCommand, TheProgramItselfNeedsNoDisplay) {
    // The real executable, beside this test's own folder, with no display
    // and no platform chosen.
    const QString program = QStringLiteral(QUILLET_PROGRAM);
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "quillet32 is not built";
    const std::string main = file("main.c", kMain), c = file("util.c", kUtilC);
    file("page.php", "<?php\nfunction addItem($item) {\n}\n");
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    process.start(program, {"--lookup", "foo", QString::fromStdString(main),
                            QString::fromStdString(c), dir.path() + "/none.c"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), kLookupFound);
    // main.c only calls foo, so the definition comes from util.c. The missing none.c is reported
    // but leaves the exit code at kLookupFound.
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), c + ":3:5: int foo(int a)\n");
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "quillet32: " + dir.path().toStdString() + "/none.c: No such file or directory\n");

    // Relative names, the options anywhere, another language.
    process.setWorkingDirectory(dir.path());
    process.start(program, {"page.php", "--lookup", "addItem"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), kLookupFound);
    // page.php is resolved against the working directory and printed as a full path. Column 10
    // follows "function ".
    EXPECT_EQ(process.readAllStandardOutput().toStdString(),
              dir.path().toStdString() + "/page.php:2:10: function addItem($item) {\n");
    // --prototype follows the name here, and ./page.php is resolved too. No match gives
    // kLookupNotFound and leaves both streams empty.
    process.start(program, {"--lookup", "nothing", "--prototype", "./page.php"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), kLookupNotFound);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");

    process.start(program, {"--help"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_NE(process.readAllStandardOutput().indexOf("--lookup NAME"), -1);
}

} // namespace
} // namespace q32::test
