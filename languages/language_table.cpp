#include "languages/language_table.h"

#include "languages/style_setups.h"
#include "support/ascii.h"

#include <algorithm>
#include <array>

namespace q32 {
namespace {

struct ExtensionRow {
    std::array<std::string_view, 18> extensions; // unused places stay empty
    LanguageSetup setup;
};

// So JavaScript and Java are C-family text, PHP and XML markup, and ".inc"
// files Basic. C++ goes by all the names it has on Linux (".cc" most of
// all), its headers and the files its templates are kept in; JavaScript by
// its module names too.
const ExtensionRow ExtensionTable[] = {
    {{".htm", ".html", ".asp", ".shtml", ".xml", ".php"}, setupMarkup},
    {{".c", ".h", ".cpp", ".cxx", ".cc", ".cp", ".c++", ".hh", ".hpp", ".hxx", ".h++", ".ipp",
      ".tcc", ".inl", ".js", ".mjs", ".cjs", ".java"},
     setupCFamily},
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

const ExtensionRow* rowOf(std::string_view extension) {
    if (extension.empty())
        return nullptr;
    for (const ExtensionRow& row : ExtensionTable)
        for (std::string_view candidate : row.extensions)
            if (!candidate.empty() && equalIgnoringAsciiCase(extension, candidate))
                return &row;
    return nullptr;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The next blank-separated word of text, taken off its front.
std::string_view nextWord(std::string_view& text) {
    text = trimmed(text);
    size_t n = 0;
    while (n < text.size() && !isBlank(text[n]))
        ++n;
    const std::string_view word = text.substr(0, n);
    text.remove_prefix(n);
    return word;
}

// "python3.11" and "php8.2" are python and php.
std::string_view withoutVersion(std::string_view name) {
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.remove_suffix(1);
    return name;
}

// The extension for the interpreter a "#!" line runs, or nothing.
std::string_view interpreterExtension(std::string_view line) {
    line.remove_prefix(2);
    std::string_view program = nextWord(line);
    program.remove_prefix(std::min(program.size(), program.rfind('/') + 1));
    if (program == "env") {
        // "env -S node --flag", "env VAR=value python3": the first word
        // that is neither an option nor an assignment.
        do
            program = nextWord(line);
        while (!program.empty() &&
               (program[0] == '-' || program.find('=') != std::string_view::npos));
        program.remove_prefix(std::min(program.size(), program.rfind('/') + 1));
    }
    const std::string_view name = withoutVersion(program);
    if (name == "python" || name == "pypy")
        return ".py";
    if (name == "php")
        return ".php";
    if (name == "node" || name == "nodejs")
        return ".js";
    return {};
}

// The extension for the mode a first line names between "-*-" marks, or
// nothing.
std::string_view modeExtension(std::string_view line) {
    const size_t open = line.find("-*-");
    if (open == std::string_view::npos)
        return {};
    std::string_view inside = line.substr(open + 3);
    const size_t close = inside.find("-*-");
    if (close == std::string_view::npos)
        return {};
    inside = inside.substr(0, close);
    // "mode: c++; indent-tabs-mode: nil" or just "C++".
    std::string_view mode = inside;
    for (size_t at = 0; (at = inside.find("mode:", at)) != std::string_view::npos; at += 5)
        if (at == 0 || isBlank(inside[at - 1]) || inside[at - 1] == ';') {
            mode = inside.substr(at + 5);
            mode = mode.substr(0, mode.find(';'));
            break;
        }
    mode = trimmed(mode);
    const struct {
        std::string_view mode;
        std::string_view extension;
    } modes[] = {{"c++", ".hh"},   {"c", ".h"},        {"python", ".py"},    {"php", ".php"},
                 {"js", ".js"},    {"javascript", ".js"}, {"java", ".java"}};
    for (const auto& m : modes)
        if (equalIgnoringAsciiCase(mode, m.mode))
            return m.extension;
    return {};
}

} // namespace

std::string_view extensionOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

LanguageSetup setupForPath(std::string_view path) {
    const ExtensionRow* row = rowOf(extensionOf(path));
    return row ? row->setup : setupPlain;
}

std::string_view languageExtension(std::string_view path, std::string_view firstLine) {
    const std::string_view extension = extensionOf(path);
    if (rowOf(extension))
        return extension;
    std::string_view told;
    if (firstLine.substr(0, 2) == "#!")
        told = interpreterExtension(firstLine);
    else
        told = modeExtension(firstLine);
    return told.empty() ? extension : told;
}

LanguageSetup setupForFile(std::string_view path, std::string_view firstLine) {
    const ExtensionRow* row = rowOf(languageExtension(path, firstLine));
    return row ? row->setup : setupPlain;
}

} // namespace q32
