#include "app/frame_window.h"
#include "app/window_list.h"
#include "files/open_file.h"

#include <QApplication>

#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet32"));

    q32::FrameWindow frame;
    frame.show();
    QApplication::processEvents(); // the frame's layout, so that views open at its full size

    // Arguments are bytes in the file system's encoding; each becomes a full
    // path by text alone and is opened quietly (a file named twice opens once).
    std::string cwd;
    if (char* here = ::getcwd(nullptr, 0)) {
        cwd = here;
        ::free(here);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Without a current folder a relative name is opened as given.
        const bool relative = arg.empty() || arg[0] != '/';
        q32::openFile(relative && cwd.empty() ? arg : q32::fullPathLexically(arg, cwd), true);
    }
    q32::rebuildWindowList();
    q32::refreshWindowListChecks();

    return QApplication::exec();
}
