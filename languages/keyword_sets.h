// The keyword lists handed to the lexers: constant texts of words separated
// by white space, which the editing component splits for itself.
#pragma once

namespace q32 {

extern const char CppKeywords[];        // C family, set 0
extern const char HtmlKeywords[];       // markup, set 0: elements and attributes
extern const char JavaScriptKeywords[]; // markup, set 1: JavaScript
extern const char VbScriptKeywords[];   // markup, sets 2 and 3: VBScript, Python
extern const char PhpKeywords[];        // markup, set 4: PHP
extern const char PythonKeywords[];     // Python, set 0
extern const char SqlKeywords[];        // SQL, set 0
extern const char BasicKeywords[];      // Basic, set 0

} // namespace q32
