#include "languages/language_table.h"

#include "languages/style_setups.h"
#include "support/ascii.h"

#include <array>

namespace q32 {
namespace {

struct ExtensionRow {
    std::array<std::string_view, 6> extensions; // unused places stay empty
    LanguageSetup setup;
};

// So JavaScript and Java are C-family text, PHP and XML markup, and ".inc"
// files Basic.
const ExtensionRow ExtensionTable[] = {
    {{".htm", ".html", ".asp", ".shtml", ".xml", ".php"}, setupMarkup},
    {{".c", ".h", ".cpp", ".cxx", ".js", ".java"}, setupCFamily},
    {{".bas", ".inc", ".vbs", ".vb"}, setupBasic},
    {{".sql"}, setupSql},
    {{".py", ".pyx", ".pyw", ".pxd", ".pxi"}, setupPython},
};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

} // namespace

std::string_view extensionOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

LanguageSetup setupForPath(std::string_view path) {
    const std::string_view extension = extensionOf(path);
    if (extension.empty())
        return setupPlain;
    for (const ExtensionRow& row : ExtensionTable)
        for (std::string_view candidate : row.extensions)
            if (!candidate.empty() && equalIgnoringAsciiCase(extension, candidate))
                return row.setup;
    return setupPlain;
}

} // namespace q32
