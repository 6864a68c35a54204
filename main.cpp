#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/lookup_command.h"
#include "app/window_list.h"
#include "files/open_file.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (q32::isHelpRequest(args)) {
        std::cout << q32::helpText();
        return 0;
    }
    if (q32::isLookupCommand(args)) {
        q32::prepareLookupCommand();
        QApplication app(argc, argv);
        return q32::runLookupCommand(args, std::cout, std::cerr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet32"));

    q32::FrameWindow frame;
    frame.show();
    QApplication::processEvents(); // the frame's layout, so that views open at its full size

    // Arguments are bytes in the file system's encoding; each is opened
    // quietly (a file named twice opens once).
    for (int i = 1; i < argc; ++i)
        q32::openFile(q32::commandLinePath(argv[i]), true);
    q32::rebuildWindowList();
    q32::refreshWindowListChecks();

    return QApplication::exec();
}
