/*
 * Checks how a second run of the editor hands its files to a running one. The wire format is the
 * mark "Q32F", a four-byte big-endian body length, then a count and length-prefixed paths. It is
 * checked against a hand-built copy, with every prefix Incomplete and anything else Malformed. The
 * tests also cover how a display becomes a key, how the key becomes a socket path, and the
 * private-folder check. The fixture's InstanceServer opens handed files in the frame and appends
 * each list to `received`. The real program is started as a child with the test's runtime folder
 * and display, and tests poll with waitUntil, which keeps the event loop turning so this process
 * can answer.
 */
#include "frame_fixture.h"

#include "app/command_line.h"
#include "app/single_instance.h"
#include "app/window_list.h"
#include "headless_process.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <set>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace q32::test {
namespace {

using Paths = std::vector<std::string>;

// --- the message -------------------------------------------------------------

std::string u32(uint32_t value) {
    // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    return out;
}

// A message built by hand: `count` as said, the paths as given, the body's
// byte count as given or as it really is.
std::string handMade(uint32_t count, const Paths& paths, int64_t bodyBytes = -1) {
    // The body starts with the file count, and each path follows its own four-byte length.
    std::string body = u32(count);
    for (const std::string& path : paths)
        body += u32(static_cast<uint32_t>(path.size())) + path;
    // A negative bodyBytes means the true length. For example, handMade(0, {}) is "Q32F", then 00
    // 00 00 04, then 00 00 00 00: 12 bytes in all.
    return "Q32F" + u32(static_cast<uint32_t>(bodyBytes < 0 ? body.size() : bodyBytes)) + body;
}

TEST(HandedFileList, RoundTripsAndEveryShorterPieceWaitsForMore) {
    Paths many;
    for (int i = 0; i < 300; ++i)
        many.push_back("/src/file" + std::to_string(i) + ".c");
    // The lists are empty, a single short path, a duplicate with a space and non-UTF-8 bytes, a
    // path exactly kMaxHandedPathBytes long, and 300 paths.
    const Paths lists[] = {
        {},
        {"/a"},
        {"/home/ann/src/a.c", "/tmp/with space/\xff\xfe.h", "/home/ann/src/a.c"},
        {"/" + std::string(kMaxHandedPathBytes - 1, 'x')},
        many,
    };
    for (const Paths& paths : lists) {
        const std::string message = encodeFileList(paths);
        const DecodedList whole = decodeFileList(message);
        ASSERT_EQ(whole.status, ListStatus::Complete) << paths.size();
        EXPECT_EQ(whole.paths, paths);
        // The encoder's bytes must equal the hand-built ones, which pins down the format itself
        // and not just the round trip.
        EXPECT_EQ(handMade(static_cast<uint32_t>(paths.size()), paths), message);
        // Messages over 2000 bytes check every 97th prefix; shorter ones check every prefix.
        const size_t step = message.size() > 2000 ? 97 : 1;
        // Every proper prefix, the empty one included, must read as Incomplete, never Malformed or
        // Complete.
        for (size_t n = 0; n < message.size(); n += step)
            ASSERT_EQ(decodeFileList(std::string_view(message).substr(0, n)).status,
                      ListStatus::Incomplete)
                << n << " of " << message.size();
        // A single byte past the declared length makes the whole message Malformed; it is not
        // ignored.
        EXPECT_EQ(decodeFileList(message + "x").status, ListStatus::Malformed);
    }
}

TEST(HandedFileList, AnythingButAWellFormedListIsMalformed) {
    // One byte over the longest path the list allows.
    const std::string tooLong = "/" + std::string(kMaxHandedPathBytes, 'x');
    // Each case breaks one rule of the format: the mark, an absolute non-empty path without NUL,
    // the bounds, the count against the paths, and the body length against its content.
    const std::pair<const char*, std::string> cases[] = {
        {"another protocol", "GET / HTTP/1.1\r\n\r\n"},
        {"one wrong byte of the mark", "Q32G" + u32(4) + u32(0)},
        {"a relative path", handMade(1, {"a.c"})},
        {"an empty path", handMade(1, {""})},
        {"a NUL byte in a path", handMade(1, {std::string("/a\0b", 4)})},
        {"a path over the bound", handMade(1, {tooLong})},
        {"more files than the bound", handMade(kMaxHandedFiles + 1, {})},
        {"fewer paths than counted", handMade(2, {"/a"})},
        {"more paths than counted", handMade(1, {"/a", "/b"})},
        {"a body too short for its count", "Q32F" + u32(3) + "abc"},
        {"a body over the bound", "Q32F" + u32(kMaxHandedMessageBytes)},
        {"a path running past the body", "Q32F" + u32(8) + u32(1) + u32(200) + "/abc"},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ(decodeFileList(bytes).status, ListStatus::Malformed) << what;

    // Random bytes never pass for a list.
    QRandomGenerator random(15);
    // The fixed seed makes the same noise on every run.
    for (int i = 0; i < 200; ++i) {
        // bounded(600) gives 0 to 599, so lengths run from 1 to 600.
        std::string noise(1 + random.bounded(600), '\0');
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        // Noise that starts with the mark could be a true prefix and read as Incomplete, so its
        // first byte is changed.
        if (noise.rfind("Q32F", 0) == 0)
            noise[0] = 'x';
        EXPECT_EQ(decodeFileList(noise).status, ListStatus::Malformed);
    }
}

// --- where the socket lives ----------------------------------------------------

TEST(InstancePlace, OneKeyPerDisplay) {
    // Columns: the option, the Wayland display, the X display, and the expected key. An X screen
    // number after the dot is dropped. A non-empty Wayland display beats X, and a given option
    // beats both. No display gives an empty key.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"", nullptr, ":0", ":0"},
        {"", nullptr, ":0.0", ":0"},
        {"", nullptr, ":0.1", ":0"},
        {"", nullptr, "localhost:10.0", "localhost:10"},
        {"", nullptr, "host.example.org:1", "host.example.org:1"},
        {"", "wayland-0", ":0", "wayland-0"},
        {"", "", ":1", ":1"},
        {":5.0", "wayland-0", ":0", ":5"},
        {"", nullptr, nullptr, ""},
        {"", "", "", ""},
    };
    for (const auto& [option, wayland, x, key] : cases)
        EXPECT_EQ(displayKey(option, wayland, x), key) << option << "|" << (x ? x : "-");
}

TEST(InstancePlace, SocketNamedPerUserAndDisplayAndShortEnough) {
    // The key is escaped in the file name: ":" becomes "%3A". The user id comes before it.
    EXPECT_EQ(instanceSocketPath("/run/user/1000", 1000, ":0"),
              "/run/user/1000/quillet32-1000-%3A0");
    EXPECT_EQ(instanceSocketPath("/run/user/7", 7, "wayland-1"),
              "/run/user/7/quillet32-7-wayland-1");
    // 202 characters, so the name has to be shortened to fit a socket address.
    const std::string longDisplay = std::string(200, 'h') + ":0";
    // Every display and user pair must give its own path. "a/b" and "a%2Fb" must not collide, nor
    // may two long displays that differ only at the end.
    std::set<std::string> seen;
    for (const std::string& display :
         {std::string(":0"), std::string(":1"), std::string("a/b"), std::string("a%2Fb"),
          longDisplay, longDisplay + "1", std::string("localhost:10")}) {
        for (uid_t user : {0u, 1000u}) {
            const std::string path = instanceSocketPath("/run/user/1000", user, display);
            EXPECT_TRUE(seen.insert(path).second) << path;
            // There must be room for ".lock" after the path within sun_path, less its terminating
            // NUL.
            EXPECT_LE(path.size() + std::string(".lock").size(),
                      sizeof(sockaddr_un{}.sun_path) - 1);
            // No slash after the folder: even "a/b" stays a single file name in it.
            EXPECT_EQ(path.find('/', std::string("/run/user/1000/").size()), std::string::npos);
            // The same inputs always give the same path.
            EXPECT_EQ(path, instanceSocketPath("/run/user/1000", user, display));
        }
    }
}

TEST(InstancePlace, OnlyAFolderOfOursClosedToOthersWillDo) {
    QTemporaryDir base;
    const std::string root = base.path().toStdString();
    // The folder is made at 0700 and then set with chmod, so its mode is exactly the one asked for
    // whatever the umask.
    auto folder = [&](const char* name, mode_t mode) {
        const std::string path = root + "/" + name;
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string good = folder("good", 0700);
    // A link to the good folder must fail as "not a folder", so the check does not follow links.
    ASSERT_EQ(::symlink(good.c_str(), (root + "/link").c_str()), 0);
    // 0710 and the sticky 01700 fail too: any mode but exactly 0700 is refused.
    const std::pair<std::string, const char*> cases[] = {
        {good, ""},
        {folder("open", 0755), "open to other users (its mode is not 0700)"},
        {folder("group", 0710), "open to other users (its mode is not 0700)"},
        {folder("sticky", 01700), "open to other users (its mode is not 0700)"},
        {root + "/link", "not a folder"},
        {root + "/missing", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        // Starting from "unset" shows that a good folder really sets the reason to empty.
        std::string why = "unset";
        EXPECT_EQ(isPrivateFolder(path, &why), std::string(reason).empty()) << path;
        EXPECT_EQ(why, reason) << path;
    }
    // Only root can give a folder another owner, so this case runs only as root.
    if (::geteuid() == 0) { // root can hand a folder to another user
        const std::string theirs = folder("theirs", 0700);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        std::string why;
        EXPECT_FALSE(isPrivateFolder(theirs, &why));
        EXPECT_EQ(why, "owned by another user");
    }
}

TEST(InstancePlace, TheSocketGoesIntoTheRuntimeFolder) {
    QTemporaryDir runtime; // made 0700
    // isNull tells an unset variable from one set to empty, so the end restores exactly what was
    // there.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::string why;
    const std::string path = defaultInstanceSocketPath(":7", &why);
    EXPECT_EQ(path, instanceSocketPath(runtime.path().toStdString(), ::geteuid(), ":7"));
    EXPECT_EQ(why, "");
    // Without a display there is no path, and the reason says so.
    EXPECT_EQ(defaultInstanceSocketPath("", &why), "");
    EXPECT_EQ(why, "no display");
    // Only EXPECTs come before this, so the restore always runs.
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

// --- editors talking ------------------------------------------------------------

// The frame of a running editor with its socket in a private runtime folder;
// the real program is started beside it for a display of the test's own.
class SingleInstance : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // The display name holds the process id, so test runs at the same time get different
        // sockets.
        display = "q32-test-" + std::to_string(::getpid()) + ":0";
        // This is the path the child works out from the DISPLAY it is given, since the child has
        // no WAYLAND_DISPLAY.
        socketPath = instanceSocketPath(runtime.path().toStdString(), ::geteuid(),
                                        displayKey("", nullptr, display.c_str()));
        // The server is wired to the frame but is not listening yet; each test calls listen or
        // claimOrHandOff.
        openHandedFilesIn(frame.get(), server);
        QObject::connect(&server, &InstanceServer::filesReceived,
                         [this](const Paths& paths) { received.push_back(paths); });
    }

    QProcess* start(const QStringList& arguments) {
        // As a child of the frame, the QProcess object goes when the frame does.
        auto* process = new QProcess(frame.get());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("DISPLAY", QString::fromStdString(display));
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        // Relative file names on the child's command line resolve in the test folder.
        process->setWorkingDirectory(dir.path());
        process->start(QStringLiteral(QUILLET_PROGRAM), arguments);
        // EXPECT, not ASSERT, because this function returns a value.
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Runs the program to its end while this editor answers; -1 when it is
    // still running after `ms` (it is killed then).
    int run(const QStringList& arguments, int ms = 20000) {
        QProcess* process = start(arguments);
        // Polling through waitUntil keeps this process's event loop running, so its server can
        // answer the child while it waits.
        const bool ended = waitUntil([&] { return process->state() == QProcess::NotRunning; }, ms);
        if (!ended) {
            process->kill();
            process->waitForFinished(5000);
            return -1;
        }
        errors = process->readAllStandardError().toStdString();
        // A crash gives -2, so it is not mistaken for an exit code.
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }

    // Events are handled between polls, plus once more after success, so what arrived with the
    // last change is handled too.
    static bool waitUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            settle();
            QThread::msleep(5);
        }
        settle();
        return true;
    }

    // Paths follow ViewTable order; empty slots and views without a record are skipped.
    Paths openPaths() const {
        Paths paths;
        for (ViewWindow* view : ViewTable)
            if (view && view->record())
                paths.push_back(view->record()->path);
        return paths;
    }

    Paths windowListLabels() const {
        Paths labels;
        for (int i = 0; i < frame->windowList()->buttonCount(); ++i)
            labels.push_back(frame->windowList()->button(i)->text().toStdString());
        return labels;
    }

    QTemporaryDir runtime;
    std::string display;
    std::string socketPath;
    InstanceServer server;
    // One entry per list delivered, an empty list included.
    std::vector<Paths> received;
    std::string errors;
};

TEST_F(SingleInstance, SecondCommandHandsItsFilesToTheRunningEditorAndEnds) {
    ASSERT_TRUE(server.listen(socketPath)) << server.errorText();
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // No read, write or search bits for group or others.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is open to others";
    EXPECT_EQ(info.st_uid, ::geteuid());

    const std::string a = makeFile("a.c", "int a;\n");
    const std::string b = makeFile("b.c", "int b;\n");
    ::mkdir(pathIn("sub").c_str(), 0700);
    const std::string c = makeFile("sub/c.h", "int c;\n");
    const std::string dash = makeFile("-d.py", "d = 1\n");
    // a.c is already open when the second command runs.
    openCommandLineFiles({a});

    // Relative names are resolved in the caller's folder; a.c is open already.
    EXPECT_EQ(run({"b.c", "sub/../sub/c.h", "a.c", "--", "-d.py"}), 0) << errors;
    // A successful hand-off prints nothing to standard error.
    EXPECT_EQ(errors, "");
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 5000));
    // The list arrives as absolute paths in command-line order. "sub/../sub/c.h" is reduced to c,
    // "--" makes "-d.py" a file name, and a.c is sent even though it is open.
    EXPECT_EQ(received, (std::vector<Paths>{{b, c, a, dash}}));
    // a.c gets no second view.
    EXPECT_EQ(openPaths(), (Paths{a, b, c, dash}));
    EXPECT_EQ(windowListLabels(), (Paths{"1: a.c", "2: b.c", "3: c.h", "4: -d.py"}));
    ASSERT_NE(active(), nullptr);
    // The last file handed over is the one made active.
    EXPECT_EQ(active()->record()->path, dash);

    // With no files the running editor is only brought forward.
    EXPECT_EQ(run({}), 0) << errors;
    // An empty list is still delivered as one.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received[1], Paths{});
    EXPECT_EQ(liveViews(), 4);

    // A file named again opens no second view, but it is the one shown.
    EXPECT_EQ(run({"sub/c.h"}), 0) << errors;
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }, 5000));
    EXPECT_EQ(liveViews(), 4);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->record()->path, c);
    // Button 2 is the third view, c.h, which is now the checked one.
    EXPECT_TRUE(frame->windowList()->button(2)->isChecked());
    EXPECT_FALSE(frame->windowList()->button(3)->isChecked());
}

TEST_F(SingleInstance, HandOffAnswersWhetherAnEditorTookTheFiles) {
    // Nobody there yet.
    EXPECT_EQ(handFilesTo(socketPath, {"/x.c"}, 2000), HandOff::NoEditor);
    // With nobody there, claimOrHandOff answers NoEditor, and this server is then reachable
    // without a listen call.
    ASSERT_EQ(claimOrHandOff(socketPath, {}, server, 2000), HandOff::NoEditor);

    // Now this editor listens; a sender on another thread is answered.
    const std::string e = makeFile("e.sql", "select 1;\n");
    HandOff result = HandOff::NoEditor;
    // The sender runs on its own thread because it waits for an answer, and this thread has to
    // turn the event loop for the server to give one.
    QThread* sender = QThread::create([&] { result = handFilesTo(socketPath, {e}, 5000); });
    sender->start();
    // The thread is deleted, and result read, only after it has finished.
    EXPECT_TRUE(waitUntil([&] { return sender->isFinished(); }, 10000));
    delete sender;
    EXPECT_EQ(result, HandOff::Delivered);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(openPaths(), Paths{e});
}

TEST_F(SingleInstance, AStaleSocketOfAKilledEditorIsTakenOver) {
    // A real editor starts, listens, and is killed: its socket file stays.
    QProcess* first = start({});
    // Wait for the child's socket file to appear, which shows it is listening.
    ASSERT_TRUE(waitUntil([&] { return ::access(socketPath.c_str(), F_OK) == 0; }, 20000));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0) << "the killed editor left no socket";
    ASSERT_TRUE(S_ISSOCK(info.st_mode));
    // The file is still there, but nobody accepts on it.
    ASSERT_EQ(handFilesTo(socketPath, {}, 2000), HandOff::NoEditor);

    // This editor starts: it removes the dead socket and listens in its place.
    ASSERT_EQ(claimOrHandOff(socketPath, {}, server, 5000), HandOff::NoEditor);
    const std::string f = makeFile("f.bas", "Sub Main\nEnd Sub\n");
    EXPECT_EQ(run({"f.bas"}), 0) << errors;
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(openPaths(), Paths{f});
}

TEST_F(SingleInstance, GarbageIsDroppedAndTheEditorListensOn) {
    // The short timeout drops the half list that then falls silent well within the 5 s wait below.
    server.setConnectionTimeout(300);
    ASSERT_TRUE(server.listen(socketPath));
    const std::string g = makeFile("g.c", "int g;\n");
    const std::string valid = encodeFileList({g});
    // The fixed seed makes the noise the same on every run.
    QRandomGenerator random(32);
    std::string noise(64 * 1024, '\0');
    for (char& ch : noise)
        ch = static_cast<char>(random.bounded(256));
    // Two cases are a relative path and a length far over the bound, which ought to be refused
    // from the header alone.
    const std::pair<const char*, std::string> cases[] = {
        {"another protocol", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"64 KB of noise", noise},
        {"a relative path", encodeFileList({"g.c"})},
        {"a list claiming 100 MB", "Q32F" + u32(100 * 1024 * 1024)},
        {"trailing bytes after a list", valid + "junk"},
        {"half a list, then silence", valid.substr(0, valid.size() / 2)},
        {"nothing at all", ""},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        EXPECT_TRUE(
            waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000))
            << "the editor kept the connection";
        // Any bytes sent back would count as confirming garbage.
        EXPECT_EQ(socket.readAll(), QByteArray()) << "the editor confirmed garbage";
        settle();
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(liveViews(), 0);
    }
    // After all the garbage, a valid hand-off still gets through.
    EXPECT_EQ(run({"g.c"}), 0) << errors;
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(openPaths(), Paths{g});
}

TEST_F(SingleInstance, NewInstanceStartsAnEditorOfItsOwn) {
    ASSERT_TRUE(server.listen(socketPath));
    makeFile("h.c", "int h;\n");
    QProcess* separate = start({"--new-instance", "h.c"});
    // It runs on as an editor of its own; nothing reaches this one.
    EXPECT_FALSE(waitUntil([&] { return separate->state() == QProcess::NotRunning; }, 1500));
    EXPECT_TRUE(received.empty());
    separate->kill();
    separate->waitForFinished(5000);
    // And it did not take the socket over.
    EXPECT_EQ(run({"h.c"}), 0) << errors;
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(openPaths(), Paths{pathIn("h.c")});
}

TEST_F(SingleInstance, HelpVersionAndUsageErrorsNeedNoDisplay) {
    const std::tuple<QStringList, int, const char*> cases[] = {
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{"--no-such-option", "a.c"}, kExitUsage, "unknown option '--no-such-option'"},
        {{"--lookup"}, kExitUsage, "option '--lookup' needs a NAME"},
    };
    for (const auto& [arguments, code, message] : cases) {
        QProcess process;
        // There is no display in the environment, so these must work without a GUI.
        process.setProcessEnvironment(environmentWithoutDisplay());
        process.start(QStringLiteral(QUILLET_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), code) << arguments.join(' ').toStdString();
        const std::string out = process.readAllStandardOutput().toStdString();
        const std::string err = process.readAllStandardError().toStdString();
        if (code == 0) {
            EXPECT_EQ(err, "");
            // Help and version go to standard output and match the program's own texts.
            EXPECT_EQ(out, arguments[0] == "--help" ? usageText("quillet32") : versionText());
        } else {
            EXPECT_EQ(out, "");
            // A usage error goes only to standard error and exits with kExitUsage.
            EXPECT_EQ(err, usageErrorText("quillet32", message));
        }
    }
}

} // namespace
} // namespace q32::test
