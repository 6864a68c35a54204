// One running editor per user and display. The first editor listens on a
// local socket in the user's runtime folder; a later `quillet32 FILE...`
// hands its files to it over that socket and exits.
//
// The message is a file list: "Q32F", the byte count of the rest and the
// number of paths (32-bit, big-endian), then each path as its byte count and
// its bytes. Paths are absolute, non-empty and free of NUL bytes; counts and
// sizes are bounded. Anything else is ignored. The editor answers a list it
// took with one byte, kAcceptedByte.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace q32 {

constexpr size_t kMaxHandedFiles = 10000;
constexpr size_t kMaxHandedPathBytes = 4096;
constexpr size_t kMaxHandedMessageBytes = 4 * 1024 * 1024;
constexpr char kAcceptedByte = 'K';

std::string encodeFileList(const std::vector<std::string>& paths);

enum class ListStatus { Incomplete, Complete, Malformed };
struct DecodedList {
    ListStatus status = ListStatus::Incomplete;
    std::vector<std::string> paths; // Complete only
};
// Reads a message from the bytes received so far: Incomplete while a
// well-formed beginning waits for more bytes.
DecodedList decodeFileList(std::string_view bytes);

// The display an editor belongs to: the -display option if given, else the
// Wayland display, else the X display without its screen number (":0.0" and
// ":0" are one display). Empty when there is none.
std::string displayKey(const std::string& displayOption, const char* waylandDisplay,
                       const char* xDisplay);

// The socket's path for `user` and `display` in `runtimeFolder`; its name is
// kept short enough for a socket address however long the display name is.
std::string instanceSocketPath(const std::string& runtimeFolder, uid_t user,
                               const std::string& display);

// True when `folder` is a real folder (not a link) owned by this user and
// closed to everyone else (mode 0700); otherwise `why` says what is wrong.
bool isPrivateFolder(const std::string& folder, std::string* why);

// The socket path of this user's editor on `display`, in the runtime
// folder; empty, with the reason in `why`, when the folder is not private
// or there is no display.
std::string defaultInstanceSocketPath(const std::string& display, std::string* why);

// The listening side, in the running editor.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at `path` with user-only permissions; a socket file left there
    // by an editor that died is removed first. The caller makes sure no
    // live editor listens there (see claimOrHandOff).
    bool listen(const std::string& path);
    std::string errorText() const;
    // A connection that has not sent a whole list by then is dropped.
    void setConnectionTimeout(int ms) { connectionTimeoutMs_ = ms; }

signals:
    // A well-formed list arrived (the editor opens the files).
    void filesReceived(const std::vector<std::string>& paths);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    int connectionTimeoutMs_ = 10000;
    std::map<QLocalSocket*, std::string> pending_; // bytes received per connection
};

enum class HandOff {
    Delivered,   // the editor there took the files
    NoEditor,    // nobody listens there (no socket, or one left by an editor that died)
    Unreachable, // something is there but cannot be reached; nothing was sent
    NoAnswer,    // the files were sent but the editor did not confirm them in time
};

// Sends the files to the editor listening at `path`, waiting up to
// `timeoutMs` for each step.

HandOff handFilesTo(const std::string& path, const std::vector<std::string>& paths, int timeoutMs);

// At start-up: hands the files to the editor listening at `path` if there is
// one (Delivered); otherwise makes `server` listen there (NoEditor). A lock
// beside the socket keeps two editors starting together from both listening.
// Otherwise (Unreachable, NoAnswer) `server` does not listen.
HandOff claimOrHandOff(const std::string& path, const std::vector<std::string>& paths,
                       InstanceServer& server, int timeoutMs);

// What a starting editor does about the others on `display`: hands `paths`
// to the running one, or makes `server` listen for later ones. Returns the
// exit code when this process is done (0 handed over, 1 no confirmation),
// -1 when it goes on to be an editor. Problems are told on stderr.
int joinRunningEditor(const std::string& display, const std::vector<std::string>& paths,
                      InstanceServer& server, const std::string& program);

// Files that reach `server` open in the frame as if named on its command
// line, and the frame comes to the front.
void openHandedFilesIn(QWidget* frame, InstanceServer& server);

// Brings a top-level window to the front: restored if minimised, raised and
// made active (the window manager has the last word on focus).
void bringToFront(QWidget* window);

} // namespace q32
