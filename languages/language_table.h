// Which set-up colours a file: the extension table, searched top to bottom.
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

} // namespace q32
