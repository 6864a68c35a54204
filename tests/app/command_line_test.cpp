/*
 * Tests the command-line parser, the usage, error and version texts, and the turning of file
 * arguments into full paths. Each parse case puts a fixed program name before its arguments, runs
 * parseCommandLine, and compares the action, files, toolkit arguments and lookup fields with what
 * the case expects. Error cases compare only the action and the exact message. The help and
 * version texts are checked for fixed pieces of text. fullPaths is given an explicit folder, so
 * its results do not depend on where the tests run.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q32::test {
namespace {

using Args = std::vector<std::string>;

// The fields after action have defaults, so a case names only what differs from a plain run; the
// cases are built by position, so field order matters.
struct ParseCase {
    const char* what;
    Args arguments; // after the program name
    StartAction action;
    Args files;
    Args toolkit = {}; // after the program name
    bool newInstance = false;
    std::string lookupName = "";
    bool prototype = false;
    std::string display = "";
};

TEST(CommandLine, ParsesFilesOptionsAndToolkitOptions) {
    using A = StartAction;
    // Options are recognised anywhere before "--": "options after files" expects a.c and b.c as
    // files and newInstance set. Toolkit options come out with one dash and their value apart, as
    // "--style=fusion" giving "-style", "fusion".
    const ParseCase cases[] = {
        {"nothing", {}, A::Edit, {}},
        {"files in order", {"b.c", "a.h", "b.c"}, A::Edit, {"b.c", "a.h", "b.c"}},
        {"new instance before files", {"--new-instance", "a.c"}, A::Edit, {"a.c"}, {}, true},
        {"options after files",
         {"a.c", "--new-instance", "b.c"},
         A::Edit,
         {"a.c", "b.c"},
         {},
         true},
        {"after -- all are files",
         {"--", "-x.c", "--help", "--"},
         A::Edit,
         {"-x.c", "--help", "--"}},
        {"a lone dash is a file", {"-", "a.c"}, A::Edit, {"-", "a.c"}},
        {"an empty argument is a file", {"", "a.c"}, A::Edit, {"", "a.c"}},
        {"bytes that are not UTF-8",
         {"\xff\xfe.c", "caf\xc3\xa9.py"},
         A::Edit,
         {"\xff\xfe.c", "caf\xc3\xa9.py"}},
        {"help", {"--help"}, A::Help, {}},
        {"short help wins over what follows", {"-h", "--bogus"}, A::Help, {}},
        {"version", {"--version"}, A::Version, {}},
        {"short version", {"a.c", "-v"}, A::Version, {"a.c"}},
        {"lookup",
         {"--lookup", "main", "a.c", "b.h"},
         A::Lookup,
         {"a.c", "b.h"},
         {},
         false,
         "main"},
        {"lookup with =, prototype after the files",
         {"--lookup=fopen", "x.h", "--prototype"},
         A::Lookup,
         {"x.h"},
         {},
         false,
         "fopen",
         true},
        {"style given apart", {"-style", "fusion", "a.c"}, A::Edit, {"a.c"}, {"-style", "fusion"}},
        {"style with = and two dashes",
         {"--style=fusion", "-reverse", "a.c"},
         A::Edit,
         {"a.c"},
         {"-style", "fusion", "-reverse"}},
        {"platform and display",
         {"-platform", "xcb", "-display", ":3", "a.c"},
         A::Edit,
         {"a.c"},
         {"-platform", "xcb", "-display", ":3"},
         false,
         "",
         false,
         ":3"},
        {"toolkit options after -- are files",
         {"-platform", "offscreen", "--", "-reverse"},
         A::Edit,
         {"-reverse"},
         {"-platform", "offscreen"}},
        {"window geometry",
         {"--qwindowgeometry", "800x600+0+0"},
         A::Edit,
         {},
         {"-qwindowgeometry", "800x600+0+0"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Prepending the program name makes the input look like argv; the expected toolkit list
        // starts with the same name, so toolkitArguments keeps it first.
        Args arguments = {"/usr/bin/quillet32"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action) << line.error;
        EXPECT_EQ(line.error, "");
        // For help and version only the action and the empty error are checked; files and other
        // fields are not compared, even where a case lists some.
        if (c.action == A::Help || c.action == A::Version)
            continue;
        EXPECT_EQ(line.files, c.files);
        Args toolkit = {"/usr/bin/quillet32"};
        toolkit.insert(toolkit.end(), c.toolkit.begin(), c.toolkit.end());
        EXPECT_EQ(line.toolkitArguments, toolkit);
        EXPECT_EQ(line.newInstance, c.newInstance);
        EXPECT_EQ(line.lookupName, c.lookupName);
        EXPECT_EQ(line.lookupPrototype, c.prototype);
        EXPECT_EQ(line.displayName, c.display);
        // No case passes --all, so lookupAll must stay false throughout; the parse below covers it
        // apart, since ParseCase has no field for it.
        EXPECT_FALSE(line.lookupAll);
    }
    const CommandLine all = parseCommandLine({"quillet32", "--lookup", "f", "--all", "a.c"});
    EXPECT_EQ(all.action, A::Lookup) << all.error;
    EXPECT_TRUE(all.lookupAll);
    EXPECT_EQ(all.files, Args{"a.c"});
}

TEST(CommandLine, RejectsWhatItCannotUnderstandWithAClearMessage) {
    // Each pair is the arguments after the program name and the exact message. "--bogus --help"
    // must fail on the unknown option, while "-h --bogus" above gives help: whichever comes first
    // decides.
    const std::pair<Args, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"a.c", "-x"}, "unknown option '-x'"},
        {{"-help"}, "unknown option '-help'"},
        {{"--h"}, "unknown option '--h'"},
        {{"--new-instance=yes"}, "option '--new-instance' takes no value"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"--lookup"}, "option '--lookup' needs a NAME"},
        {{"--lookup="}, "option '--lookup' needs a NAME"},
        {{"--lookup", "--prototype", "a.c"}, "option '--lookup' needs a NAME"},
        {{"--lookup", "main"}, "option '--lookup' needs at least one FILE to search"},
        {{"--prototype", "a.c"}, "option '--prototype' goes only with '--lookup'"},
        {{"--all", "a.c"}, "option '--all' goes only with '--lookup'"},
        {{"--lookup", "f", "--all=yes", "a.c"}, "option '--all' takes no value"},
        {{"-style"}, "option '-style' needs a value"},
        {{"--platform=", "a.c"}, "option '--platform' needs a value"},
        {{"-reverse=1"}, "option '-reverse' takes no value"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
    };
    for (const auto& [arguments, message] : cases) {
        Args all = {"quillet32"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const CommandLine line = parseCommandLine(all);
        EXPECT_EQ(line.action, StartAction::Error) << message;
        EXPECT_EQ(line.error, message);
    }
    // The error text is the program name, a colon and the message, then a line pointing to --help.
    EXPECT_EQ(usageErrorText("quillet32", "unknown option '-x'"),
              "quillet32: unknown option '-x'\nTry 'quillet32 --help' for more information.\n");
    EXPECT_EQ(kExitUsage, 2);
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionNamesTheProgram) {
    const std::string help = usageText("quillet32");
    // rfind with position 0 can only match at the start, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(help.rfind("Usage: quillet32 [OPTION]... [FILE]...\n", 0), 0u);
    for (const char* option :
         {"--help", "--version", "--new-instance", "--lookup NAME", "--prototype", "--all",
          "quillet32 --lookup NAME [--prototype] [--all] FILE...", "  --  ", "-style NAME", "Exit status"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    const std::string version = versionText();
    // "Quillet32 " is ten characters, so index 10 is the first character after it; the size check
    // keeps that index in range.
    ASSERT_GT(version.size(), 11u);
    EXPECT_EQ(version.rfind("Quillet32 ", 0), 0u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version[10]))) << version;
}

TEST(CommandLine, FilesBecomeFullPathsAgainstTheCallersFolder) {
    // Each case is the argument, the caller's folder and the expected path. "../include/./b.h" in
    // /home/ann/src gives /home/ann/include/b.h: dot segments resolve and a trailing slash goes;
    // with an empty folder the argument stays as given.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a.c", "/home/ann/src", "/home/ann/src/a.c"},
        {"../include/./b.h", "/home/ann/src", "/home/ann/include/b.h"},
        {"/etc/hosts", "/home/ann", "/etc/hosts"},
        {"/usr/../etc//x", "/home/ann", "/etc/x"},
        {"-dash.c", "/w", "/w/-dash.c"},
        {"sub/", "/w", "/w/sub"},
        {"rel/a.c", "", "rel/a.c"}, // no folder: as given
        {"/abs/a.c", "", "/abs/a.c"},
    };
    for (const auto& [file, folder, full] : cases)
        EXPECT_EQ(fullPaths({file}, folder), Args{full}) << file << " in " << folder;
    // Several files keep their given order.
    EXPECT_EQ(fullPaths({"b.c", "a.c"}, "/x"), (Args{"/x/b.c", "/x/a.c"}));
    // The real current folder must come back as an absolute path, starting with a slash.
    EXPECT_FALSE(currentFolder().empty());
    EXPECT_EQ(currentFolder()[0], '/');
}

} // namespace
} // namespace q32::test
