// The words a language keeps for itself: no program can define them, so a
// lookup of one could only find its uses ("return (i);" offered as a
// prototype). Only the words reserved in every use of the language are here;
// a word that is a keyword in one place and a name in another (PHP's "list"
// as a method, JavaScript's "let" in old scripts, SQL's "size" as a column)
// stays a name.
#pragma once

#include "navigation/definition_rules.h"

#include <string_view>

namespace q32 {

// Whether `word` is reserved in the language of a file of `group` whose
// language has the extension `extension` (".c", ".java", ".py", ...).
bool isReservedWord(std::string_view word, LanguageGroup group, std::string_view extension);

} // namespace q32
