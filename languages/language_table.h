// Which set-up colours a file: the extension table, searched top to bottom,
// and for a name the table does not know, the file's first line.
#pragma once

#include <string_view>

namespace q32 {

using LanguageSetup = void (*)();

// Everything from the last "." of the whole path on (folder names included),
// or nothing when the path holds no ".".
std::string_view extensionOf(std::string_view path);

// The set-up of the first table row holding the path's extension, compared
// as whole strings ignoring ASCII case; setupPlain when no row holds it.
LanguageSetup setupForPath(std::string_view path);

// The extension that stands for the file's language: the path's own when the
// table holds it. Otherwise the first line may tell: the interpreter of a
// "#!" line (python, pypy, php, node: ".py", ".php", ".js"), or the mode
// between "-*-" marks ("-*- C++ -*-", "-*- mode: python -*-"), as scripts and
// extensionless headers carry; a C or C++ mode names a header (".h", ".hh"),
// which is what such files are. Else the path's own extension. The result
// is part of `path` or a literal, never part of `firstLine`.
std::string_view languageExtension(std::string_view path, std::string_view firstLine);

// The set-up for languageExtension(path, firstLine).
LanguageSetup setupForFile(std::string_view path, std::string_view firstLine);

} // namespace q32
