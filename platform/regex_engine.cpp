#include "platform/regex_engine.h"

#include "platform/editor.h"

namespace q32 {

void forgetRefusedBracket(const Editor& editor, int flags, std::string_view text, long found) {
    using Sci = QsciScintillaBase;
    if (found >= 0 || (flags & Sci::SCFIND_REGEXP) == 0 || text.find('[') == std::string_view::npos)
        return;
    // "[a]" closes a set at once, taking the kept characters with it, and
    // the engine starts the next set from none. The tagged part left open
    // then has the expression refused before anything is searched: the
    // engine is left as the refused expression left it (the tagged parts of
    // the last match included), the kept characters aside.
    struct {
        long cpMin, cpMax;
        const char* text;
        long foundMin, foundMax;
    } find{0, 0, "[a]\\(", 0, 0};
    editor.sendPtr(Sci::SCI_FINDTEXT, static_cast<unsigned long>(Sci::SCFIND_REGEXP), &find);
}

} // namespace q32
