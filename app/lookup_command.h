// The definition lookup from the command line, for scripts and other editors:
//
//   quillet32 --lookup NAME [--prototype] FILE...
//
// opens the files as the program does (the first one active, the rest in the
// view table in the order given, each coloured by its extension), runs the
// same search as F4 (Shift+F4 with --prototype) with NAME as the word, and
// prints "path:line:column: text of the line" (line and column from 1).
// Files that cannot be read are reported on the error stream with the
// system's text; the others are still searched. No window is shown.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace q32 {

// Exit codes: found, not found, bad arguments.
constexpr int kLookupFound = 0;
constexpr int kLookupNotFound = 1;
constexpr int kLookupUsageError = 2;

// Whether the program's arguments (without the program's name) ask for a
// lookup rather than the editor.
bool isLookupCommand(const std::vector<std::string>& args);

// Before the QApplication is made: the offscreen platform, and the toolkit's
// messages kept off the error stream.
void prepareLookupCommand();

// Runs the lookup the arguments describe (args[0] is "--lookup"). Needs a
// QApplication, on any platform (the offscreen one does).
int runLookupCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines --help gives for it.
const char* lookupCommandHelp();

} // namespace q32
