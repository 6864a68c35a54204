#include "views/typing_aids.h"

namespace q32 {

// The typing aids arrive with the view-options work; until then typing
// passes through untouched.
void showStringLength(ViewWindow*) {}
void autoIndentNewLine(ViewWindow*) {}
void highlightBraces(ViewWindow*) {}

} // namespace q32
