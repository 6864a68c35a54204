/*
 * Turns the raw argument list into a CommandLine in one pass and supplies the texts printed for
 * help, version and usage errors. parseCommandLine sorts each argument into a file name, one of
 * the program's own options, or a toolkit option rewritten in single-dash form, and it returns an
 * Error line at the first problem. fullPaths resolves names against a folder, and
 * openCommandLineFiles opens full paths inside one view batch.
 */
#include "app/command_line.h"

#include "app/window_list.h"
#include "files/open_file.h"
#include "files/recent_files.h"
#include "views/view_window.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

#ifndef QUILLET_VERSION
// Used when the build gives no version; versionText splices it in as a literal.
#define QUILLET_VERSION "unknown"
#endif

namespace q32 {
namespace {

// The toolkit's own options that the program lets through, by their name
// without dashes. The toolkit reads them with one dash or two.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};

// Matched against the name once its dashes and any "=value" are stripped, so "-style fusion" and
// "--style=fusion" both find the style entry.
constexpr ToolkitOption kToolkitOptions[] = {
    {"display", true},      {"geometry", true},           {"icon", true},
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},       {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"reverse", false},           {"session", true},
    {"style", true},        {"stylesheet", true},         {"title", true},
    {"widgetcount", false},
};

const ToolkitOption* findToolkitOption(std::string_view name) {
    for (const ToolkitOption& option : kToolkitOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Only the message survives; files and flags gathered before the failure are dropped.
CommandLine failure(std::string message) {
    CommandLine line;
    line.action = StartAction::Error;
    line.error = std::move(message);
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // The toolkit expects a program name first, so an empty list still gets one.
    line.toolkitArguments.push_back(arguments.empty() ? std::string("quillet32") : arguments[0]);
    // Checked only after the loop, so --prototype and --all may come before --lookup as well as
    // after it.
    bool lookup = false;
    bool onlyFiles = false;

    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An argument shorter than two characters, or without a leading dash, is a file, so "-" is
        // a file; after "--" even "--help" is one.
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            line.files.push_back(argument); // "-" alone is a file name too
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }

        // "--name=value", "--name value", "-name value", "-h".
        const bool twoDashes = argument.compare(0, 2, "--") == 0;
        std::string_view name(argument);
        name.remove_prefix(twoDashes ? 2 : 1);
        std::string inlineValue;
        bool hasInlineValue = false;
        // Only the first '=' splits: "--lookup=a=b" gives the name "lookup" and the value "a=b".
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = std::string(name.substr(equals + 1));
            hasInlineValue = true;
            name = name.substr(0, equals);
        }
        const std::string shown =
            std::string(twoDashes ? "--" : "-") + std::string(name); // as the user wrote it

        // Takes the option's value from "=value" or from the next argument.
        auto takeValue = [&](std::string& value) {
            if (hasInlineValue) {
                value = inlineValue;
                return !value.empty();
            }
            // A following argument that is missing, empty or begins with '-' is not taken, so
            // "--lookup --all" fails instead of looking up "--all". An empty inline value fails
            // too, and ++i keeps the value from being read again as a file.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-')
                return false;
            value = arguments[++i];
            return true;
        };
        // Long names match only with two dashes and letters only with one; a zero letter means no
        // short form. "-help" is therefore not ours and, absent from the toolkit table, ends as an
        // unknown option.
        auto isOurs = [&](std::string_view longName, char shortName) {
            return (twoDashes && name == longName) ||
                   (!twoDashes && shortName && name.size() == 1 && name[0] == shortName);
        };

        if (isOurs("help", 'h') || isOurs("version", 'v') || isOurs("new-instance", 0) ||
            isOurs("prototype", 0) || isOurs("all", 0)) {
            if (hasInlineValue)
                return failure("option '" + shown + "' takes no value");
            // Returns at once without parsing the rest, so "--help --bogus" prints help, not an
            // error.
            if (name == "help" || name == "h") {
                line.action = StartAction::Help;
                return line;
            }
            if (name == "version" || name == "v") {
                line.action = StartAction::Version;
                return line;
            }
            (name == "new-instance" ? line.newInstance
             : name == "all"        ? line.lookupAll
                                    : line.lookupPrototype) = true;
            continue;
        }
        if (isOurs("lookup", 0)) {
            if (!takeValue(line.lookupName))
                return failure("option '--lookup' needs a NAME");
            lookup = true;
            continue;
        }
        // Accepted with one dash or two and always passed on with one: "--platform=offscreen" adds
        // "-platform" and "offscreen". The -display value is also kept in displayName.
        if (const ToolkitOption* option = findToolkitOption(name)) {
            line.toolkitArguments.push_back("-" + std::string(name));
            if (option->takesValue) {
                std::string value;
                if (!takeValue(value))
                    return failure("option '" + shown + "' needs a value");
                line.toolkitArguments.push_back(value);
                if (name == "display")
                    line.displayName = value;
            } else if (hasInlineValue) {
                return failure("option '" + shown + "' takes no value");
            }
            continue;
        }
        return failure("unknown option '" + shown + "'");
    }

    if (line.lookupPrototype && !lookup)
        return failure("option '--prototype' goes only with '--lookup'");
    if (line.lookupAll && !lookup)
        return failure("option '--all' goes only with '--lookup'");
    // Without --lookup the action stays Edit, whether or not files were given.
    if (lookup) {
        if (line.files.empty())
            return failure("option '--lookup' needs at least one FILE to search");
        line.action = StartAction::Lookup;
    }
    return line;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program + " [OPTION]... [FILE]...\n" + "  or:  " + program +
           " --lookup NAME [--prototype] [--all] FILE...\n" +
           R"(
Edit the FILEs, each in a view of its own. When an editor of yours is already
running on this display, the FILEs are opened in that editor, which comes to
the front, and this command returns at once.

Options:
  -h, --help           show this help and exit
  -v, --version        show the version and exit
      --new-instance   start a separate editor even when one is running
      --lookup NAME    open the FILEs without showing a window, look up the
                       definition of NAME in them as F4 does, print it as
                       "path:line:column: text of the line" and exit
      --prototype      with --lookup: look up the prototype (as Shift+F4)
      --all            with --lookup: print every definition found, one per
                       line, in the order F4 steps through them
  --                   end of options: every argument after it is a FILE,
                       even one that begins with "-"

The toolkit's own options are passed on to it, for example -style NAME,
-platform NAME, -display DISPLAY and -qwindowgeometry WxH+X+Y.

Exit status: 0 on success; 1 when --lookup finds nothing; 2 when the command
line cannot be understood.
)";
}

std::string versionText() {
    return "Quillet32 " QUILLET_VERSION "\n"
           "A programmers' text editor for following code through its sources.\n"
           "Licence GPL-3.0-or-later: this is free software, and you may change and\n"
           "share it; there is NO WARRANTY, to the extent permitted by law.\n";
}

std::string usageErrorText(const std::string& program, const std::string& error) {
    return program + ": " + error + "\nTry '" + program + " --help' for more information.\n";
}

std::vector<std::string> fullPaths(const std::vector<std::string>& files,
                                   const std::string& folder) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) {
        // Relative means empty or not starting with '/'. With no folder, as when currentFolder
        // fails, a relative name stays as given, while an absolute one is still resolved by
        // fullPathLexically.
        const bool relative = file.empty() || file[0] != '/';
        paths.push_back(relative && folder.empty() ? file : fullPathLexically(file, folder));
    }
    return paths;
}

std::string currentFolder() {
    std::string folder;
    // getcwd with a null buffer allocates the string, hence the free; on failure the folder stays
    // empty.
    if (char* here = ::getcwd(nullptr, 0)) {
        folder = here;
        std::free(here);
    }
    return folder;
}

void openCommandLineFiles(const std::vector<std::string>& paths) {
    {
        // The batch ends at the closing brace, so the list is rebuilt while the batch still holds
        // the views, and the checks are refreshed after it. Only files that ended up shown are
        // remembered as recent.
        ViewBatch batch;
        std::vector<std::string> opened;
        for (const std::string& path : paths) {
            openFile(path, true);
            if (isFileShown(path))
                opened.push_back(path);
        }
        rememberRecentFiles(opened);
        // Within the batch: the views are placed once the list has its rows.
        rebuildWindowList();
    }
    refreshWindowListChecks();
}

} // namespace q32
