#include "app/command_line.h"

#include "app/lookup_command.h"
#include "files/open_file.h"

#include <cstdlib>
#include <unistd.h>

namespace q32 {

std::string commandLinePath(const std::string& arg) {
    if (!arg.empty() && arg[0] == '/')
        return fullPathLexically(arg, "/");
    std::string cwd;
    if (char* here = ::getcwd(nullptr, 0)) {
        cwd = here;
        ::free(here);
    }
    return cwd.empty() ? arg : fullPathLexically(arg, cwd);
}

bool isHelpRequest(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

std::string helpText() {
    return std::string("Usage: quillet32 [FILE...]\n"
                       "Opens each FILE in its own view.\n"
                       "\n") +
           lookupCommandHelp();
}

} // namespace q32
