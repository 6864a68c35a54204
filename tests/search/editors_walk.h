// The oracle of the search tests: what the editor's own search finds.
#pragma once

#include "platform/editor.h"
#include "search/guarded_search.h"

#include <string>
#include <utility>
#include <vector>

namespace q32::test {

// Find Next's walk from the start with the editor's own search alone: each
// match from the end of the one before, an empty one passed over by a
// character.
inline std::vector<std::pair<long, long>> editorsWalk(Editor& e, const std::string& phrase,
                                                      int flags) {
    using Sci = QsciScintillaBase;
    std::vector<std::pair<long, long>> found;
    e.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    const long length = e.length();
    long from = 0;
    while (from <= length) {
        setTarget(e, from, length);
        if (searchTargetDirect(e, phrase) < 0)
            break;
        const long s = targetStart(e), t = targetEnd(e);
        found.emplace_back(s, t);
        if (t > s) {
            from = t;
        } else {
            if (s >= length)
                break;
            from = e.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(s));
        }
    }
    return found;
}

} // namespace q32::test
