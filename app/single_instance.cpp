/*
 * Lets a later launch hand its file list to the editor already running for the same user and
 * display, or become that editor itself. joinRunningEditor checks that the list survives an
 * encode-decode round trip and derives the socket path from a private runtime folder. It then
 * calls claimOrHandOff, which either connects and sends through sendOver (the encoded list, then a
 * wait for kAcceptedByte) or, when nobody listens, takes a lock file and makes the InstanceServer
 * listen. The server keeps a byte buffer per connection in pending_ and reruns decodeFileList
 * after every read until the list is Complete or Malformed. On Complete it answers and emits
 * filesReceived from the event loop; openHandedFilesIn turns that signal into opening the files
 * and raising the frame.
 */
#include "app/single_instance.h"

#include "app/command_line.h"
#include "app/window_list.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

// Every message starts with these four bytes; decodeFileList rejects a message as soon as one
// received byte differs.
constexpr char kMagic[4] = {'Q', '3', '2', 'F'};
constexpr size_t kHeaderBytes = 8; // magic, then the byte count of the rest
// Caps both the connections queued in the QLocalServer and those tracked in pending_; any beyond
// it are aborted.
constexpr size_t kMaxConnections = 16;
// How long a starting editor waits for the running one at each step.
constexpr int kHandOffTimeoutMs = 10000;

// Appends big-endian: 258 (0x102) becomes the bytes 00 00 01 02.
void putU32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Reads four big-endian bytes starting at at; the caller has already checked that they are there.
uint32_t getU32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

QString qtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Whether the peer on `socket` runs as this user (the folder's permissions
// already keep others out; this also turns away root's clients).
bool peerIsThisUser(QLocalSocket* socket) {
    // SO_PEERCRED gives the connected process's credentials on Linux; a socket without a
    // descriptor, or a failed getsockopt, counts as another user and is refused.
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const int fd = static_cast<int>(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
}

// Connects `socket` to `path`; says what stands there when it cannot.
HandOff connectTo(QLocalSocket& socket, const std::string& path, int timeoutMs) {
    socket.connectToServer(qtPath(path));
    if (socket.waitForConnected(timeoutMs))
        return HandOff::Delivered;
    // Any other error, such as a timeout, means something exists at the path that this process
    // cannot use, so callers must not replace it with their own socket.
    const auto error = socket.error();
    // No socket file, or one that nobody listens on (its editor died).
    if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
        return HandOff::NoEditor;
    return HandOff::Unreachable;
}

// Once writing has started, every failure is NoAnswer rather than Unreachable, since the editor
// may still have received and opened the files.
HandOff sendOver(QLocalSocket& socket, const std::vector<std::string>& paths, int timeoutMs) {
    const std::string message = encodeFileList(paths);
    socket.write(message.data(), static_cast<qint64>(message.size()));
    // Waits once per chunk, each wait bounded by timeoutMs, until the whole message has left the
    // socket.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return HandOff::NoAnswer;
    if (!socket.waitForReadyRead(timeoutMs))
        return HandOff::NoAnswer;
    char answer = 0;
    // A byte other than kAcceptedByte, or a short read, counts the same as no answer.
    return socket.read(&answer, 1) == 1 && answer == kAcceptedByte ? HandOff::Delivered
                                                                   : HandOff::NoAnswer;
}

// Shows the file at `path` from the window list unless the active view
// shows it already: a file named again was skipped, not brought forward.
void showOpenFile(const std::string& path) {
    ViewWindow* active = activeView();
    if (active && active->record() && active->record()->path == path)
        return;
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->path == path) {
            // Selecting by the file's windowNumber shows that file's views; the search stops at
            // the first view of the file found.
            selectWindowListEntry(view->record()->windowNumber);
            return;
        }
}

} // namespace

// The body is built first because the header needs its length: paths "/a" and "/bc" give a body of
// 4+4+2+4+3 = 17 bytes, so the message is the magic, 00 00 00 11, then the body. Bounds are
// enforced only on decoding, which is why joinRunningEditor round-trips a list before sending it.
std::string encodeFileList(const std::vector<std::string>& paths) {
    std::string body;
    putU32(body, static_cast<uint32_t>(paths.size()));
    for (const std::string& path : paths) {
        putU32(body, static_cast<uint32_t>(path.size()));
        body += path;
    }
    std::string message(kMagic, sizeof kMagic);
    putU32(message, static_cast<uint32_t>(body.size()));
    return message + body;
}

DecodedList decodeFileList(std::string_view bytes) {
    DecodedList result;
    const std::string_view magic(kMagic, sizeof kMagic);
    // Compares only as many magic bytes as have arrived, so a correct first two bytes pass as a
    // beginning while one wrong byte is Malformed at once.
    if (bytes.substr(0, magic.size()) != magic.substr(0, bytes.size())) {
        result.status = ListStatus::Malformed;
        return result;
    }
    if (bytes.size() < kHeaderBytes)
        return result; // Incomplete
    const uint32_t bodyBytes = getU32(bytes, 4);
    // The body size is judged before the body arrives. Under 4 bytes cannot hold the count, more
    // than the message bound would grow the buffer, and more bytes than announced means data
    // trailing the list; this is what keeps the server's buffer near the bound.
    if (bodyBytes < 4 || bodyBytes > kMaxHandedMessageBytes - kHeaderBytes ||
        bytes.size() > kHeaderBytes + bodyBytes) {
        result.status = ListStatus::Malformed;
        return result;
    }
    if (bytes.size() < kHeaderBytes + bodyBytes)
        return result; // Incomplete

    // From here every early return reports Malformed.
    result.status = ListStatus::Malformed;
    const std::string_view body = bytes.substr(kHeaderBytes);
    const uint32_t count = getU32(body, 0);
    // A count over the bound is refused before any path is read.
    if (count > kMaxHandedFiles)
        return result;
    size_t at = 4;
    std::vector<std::string> paths;
    for (uint32_t n = 0; n < count; ++n) {
        // Compares the bytes remaining with what is needed, so the check never adds to at and
        // cannot overflow; at never passes body.size().
        if (body.size() - at < 4)
            return result;
        const uint32_t length = getU32(body, at);
        at += 4;
        if (length == 0 || length > kMaxHandedPathBytes || body.size() - at < length)
            return result;
        const std::string_view path = body.substr(at, length);
        // Only absolute paths without embedded NUL pass, so each one can be used as a C string
        // without being cut short.
        if (path[0] != '/' || path.find('\0') != std::string_view::npos)
            return result;
        paths.emplace_back(path);
        at += length;
    }
    // Bytes left after the last path mean the counts and lengths disagree.
    if (at != body.size())
        return result;
    result.status = ListStatus::Complete;
    result.paths = std::move(paths);
    return result;
}

// An empty option falls through to Wayland, then to X. The screen is cut from the last colon on,
// so dots in a host name stay: ":0.0" gives ":0" and "a.b:1.0" gives "a.b:1". A Wayland name is
// returned as given, without stripping.
std::string displayKey(const std::string& displayOption, const char* waylandDisplay,
                       const char* xDisplay) {
    std::string display = displayOption;
    if (display.empty() && waylandDisplay && *waylandDisplay)
        return waylandDisplay;
    if (display.empty() && xDisplay)
        display = xDisplay;
    // "host:display.screen": the screen is part of the same display.
    const size_t colon = display.rfind(':');
    if (colon != std::string::npos) {
        const size_t dot = display.find('.', colon);
        if (dot != std::string::npos)
            display.erase(dot);
    }
    return display;
}

std::string instanceSocketPath(const std::string& runtimeFolder, uid_t user,
                               const std::string& display) {
    const std::string prefix = runtimeFolder + "/quillet32-" + std::to_string(user) + "-";
    std::string name;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : display) {
        // Bytes other than letters, digits, '.', '_' and '-' become %XX in upper-case hex, so ":0"
        // becomes "%3A0" and the name cannot hold a slash.
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            name.push_back(static_cast<char>(c));
        } else {
            name.push_back('%');
            name.push_back(hex[c >> 4]);
            name.push_back(hex[c & 15]);
        }
    }
    // A socket address holds 107 bytes; leave room for the lock's ".lock".
    if (prefix.size() + name.size() > 96) {
        // A long name is replaced by the first 24 hex digits of the display's SHA-256, so the path
        // fits the socket address while different displays still get different names.
        const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(display),
                                                           QCryptographicHash::Sha256);
        name = digest.toHex().left(24).toStdString();
    }
    return prefix + name;
}

bool isPrivateFolder(const std::string& folder, std::string* why) {
    // lstat does not follow a symbolic link, so a link to a folder is reported as not a folder.
    struct stat info {};
    std::string reason;
    if (::lstat(folder.c_str(), &info) != 0)
        reason = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode))
        reason = "not a folder";
    else if (info.st_uid != ::geteuid())
        reason = "owned by another user";
    else if ((info.st_mode & 07777) != 0700)
        reason = "open to other users (its mode is not 0700)";
    if (why)
        *why = reason;
    return reason.empty();
}

std::string defaultInstanceSocketPath(const std::string& display, std::string* why) {
    // Unlike isPrivateFolder, this function writes to why without checking it, so callers must
    // pass a valid pointer.
    if (display.empty()) {
        *why = "no display";
        return {};
    }
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        *why = "no runtime folder";
        return {};
    }
    // encodeName gives the folder as local file-name bytes, the form lstat and the socket path
    // need.
    const std::string folder = QFile::encodeName(runtime).toStdString();
    std::string problem;
    if (!isPrivateFolder(folder, &problem)) {
        *why = "the runtime folder " + folder + " is " + problem;
        return {};
    }
    return instanceSocketPath(folder, ::geteuid(), display);
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    server_ = new QLocalServer(this);
    // UserAccessOption makes the socket file usable only by this user, on top of the private
    // folder.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(static_cast<int>(kMaxConnections));
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
}

InstanceServer::~InstanceServer() {
    server_->close(); // removes the socket file
}

bool InstanceServer::listen(const std::string& path) {
    // Removing first clears a socket file left by an editor that died, which would otherwise make
    // listen fail; callers must already know that nobody listens there.
    QLocalServer::removeServer(qtPath(path));
    return server_->listen(qtPath(path));
}

std::string InstanceServer::errorText() const {
    return server_->errorString().toStdString();
}

void InstanceServer::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Connections over the cap, or from another user, are dropped before any of their bytes
        // are read.
        if (pending_.size() >= kMaxConnections || !peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        pending_.emplace(socket, std::string());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            pending_.erase(socket);
            socket->deleteLater();
        });
        // The timer's context is the socket, so it never fires for a socket already deleted;
        // erasing a socket no longer in pending_ does nothing.
        QTimer::singleShot(connectionTimeoutMs_, socket, [this, socket] {
            pending_.erase(socket);
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that arrived before the readyRead connection was made would not raise the signal
        // again, so they are read now.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceServer::onReadyRead(QLocalSocket* socket) {
    // A socket already answered or dropped is no longer in pending_ and is ignored.
    auto found = pending_.find(socket);
    if (found == pending_.end())
        return;
    std::string& received = found->second;
    // A list longer than it says it is, or than the bound, is malformed at
    // once, so what is kept never grows much past the bound.
    const QByteArray bytes = socket->readAll();
    received.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    DecodedList list = decodeFileList(received);
    if (list.status == ListStatus::Incomplete)
        return;
    // Erased before answering, so later readyRead or disconnected signals from this socket find
    // nothing to act on.
    pending_.erase(found);
    if (list.status == ListStatus::Malformed) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(&kAcceptedByte, 1);
    socket->flush();
    // After the answer byte is flushed the server closes its side; the disconnected handler then
    // deletes the socket.
    socket->disconnectFromServer();
    // The files open from the event loop, not inside this socket's signal.
    QMetaObject::invokeMethod(
        this, [this, paths = std::move(list.paths)] { emit filesReceived(paths); },
        Qt::QueuedConnection);
}

// A plain send with no lock and no claim on the path; NoEditor and Unreachable come straight from
// connectTo.
HandOff handFilesTo(const std::string& path, const std::vector<std::string>& paths, int timeoutMs) {
    QLocalSocket socket;
    const HandOff connected = connectTo(socket, path, timeoutMs);
    return connected == HandOff::Delivered ? sendOver(socket, paths, timeoutMs) : connected;
}

HandOff claimOrHandOff(const std::string& path, const std::vector<std::string>& paths,
                       InstanceServer& server, int timeoutMs) {
    QLockFile lock(qtPath(path + ".lock"));
    // An editor holds the lock only while it starts to listen; a lock left
    // by one that died is taken over.
    const bool locked = lock.tryLock(timeoutMs);
    QLocalSocket socket;
    const HandOff connected = connectTo(socket, path, timeoutMs);
    if (connected == HandOff::NoEditor) {
        // Only the lock holder may start listening; without the lock another starter may be
        // claiming the path at that moment, so this one reports Unreachable rather than compete
        // with it.
        if (!locked || !server.listen(path))
            return HandOff::Unreachable;
        // The lock is released by QLockFile's destructor on return, after the server listens, so
        // the next starter finds the socket.
        return HandOff::NoEditor;
    }
    if (locked)
        lock.unlock();
    return connected == HandOff::Delivered ? sendOver(socket, paths, timeoutMs) : connected;
}

int joinRunningEditor(const std::string& display, const std::vector<std::string>& paths,
                      InstanceServer& server, const std::string& program) {
    // A list the editor would refuse (a relative name when the current
    // folder is gone, more files or longer names than the bounds) is not sent.
    if (decodeFileList(encodeFileList(paths)).status != ListStatus::Complete) {
        std::fprintf(stderr,
                     "%s: these files cannot be handed to a running editor; this "
                     "editor runs on its own\n",
                     program.c_str());
        return -1;
    }
    std::string why;
    const std::string socket = defaultInstanceSocketPath(display, &why);
    // With no display there is nothing to report; with one, the reason from
    // defaultInstanceSocketPath is printed.
    if (socket.empty()) {
        if (!display.empty())
            std::fprintf(stderr, "%s: %s; this editor runs on its own\n", program.c_str(),
                         why.c_str());
        return -1;
    }
    switch (claimOrHandOff(socket, paths, server, kHandOffTimeoutMs)) {
    case HandOff::Delivered:
        return 0;
    case HandOff::NoEditor:
        return -1;
    case HandOff::Unreachable:
        std::fprintf(stderr, "%s: cannot reach the editor at %s; this editor runs on its own\n",
                     program.c_str(), socket.c_str());
        return -1;
    // Exits with 1 instead of running alone, since the other editor may already have opened the
    // files.
    case HandOff::NoAnswer:
        std::fprintf(stderr, "%s: the running editor did not confirm the files within %d seconds\n",
                     program.c_str(), kHandOffTimeoutMs / 1000);
        return 1;
    }
    // Reached only for a value outside the enumerators; it is treated like running alone.
    return -1;
}

void openHandedFilesIn(QWidget* frame, InstanceServer& server) {
    // The frame is the connection's context, so the handler goes away with the frame.
    QObject::connect(&server, &InstanceServer::filesReceived, frame,
                     [frame](const std::vector<std::string>& paths) {
                         openCommandLineFiles(paths);
                         // The last path named is the one brought forward.
                         if (!paths.empty())
                             showOpenFile(paths.back());
                         bringToFront(frame);
                     });
}

void bringToFront(QWidget* window) {
    // Only the minimised bit is cleared, so a window that was maximised before it was minimised
    // comes back maximised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace q32
