#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/lookup_command.h"
#include "app/single_instance.h"
#include "files/interrupted_saves.h"
#include "files/journal_recovery.h"
#include "files/recovery_keeper.h"
#include "platform/polite_signals.h"
#include "platform/user_settings.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string programName(const char* argv0) {
    std::string name = argv0 && *argv0 ? argv0 : "quillet32";
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string program = programName(argc > 0 ? argv[0] : nullptr);
    const q32::CommandLine line =
        q32::parseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.action) {
    case q32::StartAction::Help:
        std::fputs(q32::usageText(program).c_str(), stdout);
        return 0;
    case q32::StartAction::Version:
        std::fputs(q32::versionText().c_str(), stdout);
        return 0;
    case q32::StartAction::Error:
        std::fputs(q32::usageErrorText(program, line.error).c_str(), stderr);
        return q32::kExitUsage;
    case q32::StartAction::Lookup:
        q32::prepareLookupCommand(); // no window, so no display
        break;
    case q32::StartAction::Edit:
        break;
    }

    // The toolkit sees only its own options, never the file names.
    std::vector<std::string> toolkitArguments = line.toolkitArguments;
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());
    QApplication app(toolkitArgc, toolkitArgv.data());
    QApplication::setApplicationName(QStringLiteral("Quillet32"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet32"));

    const std::vector<std::string> paths = q32::fullPaths(line.files, q32::currentFolder());
    if (line.action == q32::StartAction::Lookup)
        return q32::runLookupCommand(line.lookupName, line.lookupPrototype, paths, std::cout,
                                     std::cerr, line.lookupAll);
    q32::InstanceServer server;
    if (!line.newInstance) {
        const std::string display = q32::displayKey(
            line.displayName, std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
        if (const int exitCode = q32::joinRunningEditor(display, paths, server, program);
            exitCode >= 0)
            return exitCode;
    }

    q32::FrameWindow frame;
    frame.restoreStoredGeometry();
    // Files handed over by later `quillet32 FILE...` open as if named here.
    q32::openHandedFilesIn(&frame, server);
    frame.show();
    QApplication::processEvents(); // the frame's layout, so that views open at its full size
    // Saves a killed or crashed run left unfinished are offered back before
    // any file is read.
    q32::repairInterruptedSaves();
    // Unsaved work of an editor that crashed or was killed is offered back,
    // and this one's is journaled from now on.
    q32::startRecoveryJournalsOrSayWhy();
    if (q32::recoveryJournalsRunning() && q32::userSettingsPath().empty())
        frame.setGlobalStatus("Settings...", "Settings cannot be kept: " +
                                           q32::whyNoXdgFolder("XDG_CONFIG_HOME"));
    // Logout, shutdown, a closed terminal: the journals are written and
    // synced, and the next start offers the work back. A session manager's
    // request to save is answered the same way, without a question.
    q32::catchPoliteSignals(&q32::keepJournalsAndEnd);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [](QSessionManager&) { q32::flushRecoveryJournals(); });
    q32::offerRecovery();
    q32::openCommandLineFiles(paths);
    const int status = QApplication::exec();
    q32::stopRecoveryJournals();
    return status;
}
