// The definition lookup from the command line, for scripts and other editors:
//
//   quillet32 --lookup NAME [--prototype] [--all] FILE...
//
// opens the files as the program does (the first one active, the rest in the
// view table in the order given, each coloured by its extension), runs the
// same search as F4 (Shift+F4 with --prototype) with NAME as the word, and
// prints "path:line:column: text of the line" (line and column from 1);
// with --all, one such line for every definition found, in the order F4
// steps through them.
// Files that cannot be read are reported on the error stream with the
// system's text; the others are still searched. No window is shown.
// The command line itself is parsed by command_line.h.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace q32 {

// Exit codes: found, not found.
constexpr int kLookupFound = 0;
constexpr int kLookupNotFound = 1;

// Before the QApplication is made: the offscreen platform, and the toolkit's
// messages kept off the error stream.
void prepareLookupCommand();

// Looks `name` up in the files (full paths, in the order given) and prints
// the result to `out`; returns kLookupFound or kLookupNotFound. Needs a
// QApplication, on any platform (the offscreen one does).
int runLookupCommand(const std::string& name, bool prototype, const std::vector<std::string>& paths,
                     std::ostream& out, std::ostream& err, bool all = false);

} // namespace q32
