// The program's command line: its own options, the toolkit's options (passed
// on to QApplication untouched), and the names of the files to edit.
//
// The raw arguments are parsed before any QApplication exists, so that
// --help, --version and usage errors need no display, and so that the
// toolkit never takes a file name given after "--" for one of its options.
#pragma once

#include <string>
#include <vector>

namespace q32 {

enum class StartAction {
    Edit,    // open the files in an editor (this one or the one running)
    Help,    // print usageText() and exit 0
    Version, // print versionText() and exit 0
    Lookup,  // --lookup NAME [--prototype] [--all] FILE...: print where NAME is defined
    Error,   // print `error` and a hint on stderr, exit kExitUsage
};

// Exit code of a command line that could not be understood.
constexpr int kExitUsage = 2;

struct CommandLine {
    StartAction action = StartAction::Edit;
    std::vector<std::string> files; // as given, in their order
    bool newInstance = false;       // --new-instance: never join a running editor
    std::string lookupName;         // --lookup NAME
    bool lookupPrototype = false;   // --prototype: a prototype instead of a definition
    bool lookupAll = false;         // --all: every definition, not only the first
    // The program name followed by the toolkit's options found on the line,
    // each in the single-dash form the toolkit reads ("-style", "fusion").
    std::vector<std::string> toolkitArguments;
    std::string displayName; // the value of -display, if one was given
    std::string error;       // what was wrong (Error only), without the program name
};

// Parses `arguments`, the program name first. Options may come before,
// between and after the file names; after "--" every argument is a file.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints, naming the program as `program`.
std::string usageText(const std::string& program);
// The text --version prints.
std::string versionText();
// What a usage error prints on stderr: the error and where to find help.
std::string usageErrorText(const std::string& program, const std::string& error);

// The files' full paths, "." and ".." resolved by text against `folder`;
// with no folder a relative name stays as given.
std::vector<std::string> fullPaths(const std::vector<std::string>& files,
                                   const std::string& folder);
// The process's current folder, empty when it cannot be named.
std::string currentFolder();

// Opens the files (full paths) into the frame quietly, as at start-up, and
// rebuilds the window list after the last one.
void openCommandLineFiles(const std::vector<std::string>& paths);

} // namespace q32
