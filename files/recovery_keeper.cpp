#include "files/recovery_keeper.h"

#include "files/recovery_journal.h"
#include "platform/editor.h"
#include "platform/file_io.h"
#include "platform/prompter.h"
#include "platform/user_settings.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QCoreApplication>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace q32 {

namespace {

// ---- the writer thread -------------------------------------------------

// Journal bytes on their way to the disk, in pieces: records of a few bytes
// go together into one piece, while the text of a long insertion or of a
// whole document stays in the string it was read into from the document,
// so that it is copied once on its way out (a Replace All over a large file
// inserts megabytes in one change).
class Pieces {
public:
    void add(std::string bytes) {
        size_ += bytes.size();
        if (!parts_.empty() && bytes.size() < kOwnPiece && parts_.back().size() < kOwnPiece)
            parts_.back() += bytes;
        else if (!bytes.empty())
            parts_.push_back(std::move(bytes));
    }
    // A record from its head and text: the text stays the string it is.
    void addRecord(std::string head, std::string text) {
        std::string check = journalRecordCheck(head, text);
        add(std::move(head));
        add(std::move(text));
        add(std::move(check));
    }
    std::size_t size() const { return size_; }
    const std::vector<std::string>& parts() const { return parts_; }
    void clear() {
        parts_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kOwnPiece = 64 * 1024;
    std::vector<std::string> parts_;
    std::size_t size_ = 0;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool writeAll(int fd, const Pieces& pieces) {
    for (const std::string& part : pieces.parts())
        if (!writeAll(fd, part))
            return false;
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Appended records are in the page cache as soon as they are written, which
// is what a killed or crashed program needs; syncing them, which a power cut
// needs, costs a large part of a keystroke (the sync, and waking the writer
// for it). So appends are synced once typing stops, and while it goes on at
// the latest kSyncDelay after the first unsynced one.
constexpr auto kSyncDelay = std::chrono::milliseconds(5000);

class Writer {
public:
    using Clock = std::chrono::steady_clock;

    // `directAppends`: the journals are on a local disk, where a short
    // write lands in the page cache without waiting for anything.
    // `failed` is told the error of every write that fails, on whichever
    // thread it failed.
    Writer(bool directAppends, std::function<void(int)> failed)
        : directAppends_(directAppends), failed_(std::move(failed)), thread_([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        for (auto& [file, open] : appendFds_)
            ::close(open.fd);
    }

    void post(std::function<void(Writer&)> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // Returns once every job posted before has run.
    void drain() {
        std::promise<void> done;
        auto future = done.get_future();
        post([&done](Writer&) { done.set_value(); });
        future.wait();
    }

    // A journal written anew: a file beside it, synced, then renamed over it.
    // When that fails (a full disk), the journal as it was stays, and
    // `wantsWhole` asks for the whole text again: nothing is appended to it
    // meanwhile.
    void replace(const std::string& file, const std::string& header, const Pieces& records,
                 const std::shared_ptr<std::atomic<bool>>& wantsWhole) {
        dropAppendFd(file);
        const std::string temporary = file + ".new";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && writeAll(fd, header) && writeAll(fd, records) && ::fdatasync(fd) == 0;
        int error = ok ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
        if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            ::unlink(temporary.c_str());
            wantsWhole->store(true);
            failed_(error);
            return;
        }
        syncFolder(file.substr(0, file.rfind('/')));
    }

    // Records added to the end of a journal. On a local disk, a few hundred
    // bytes go into the page cache at once, on the calling thread, when the
    // writer has no work in hand (records must follow what is queued before
    // them): waking the writer would cost more than the write. Otherwise
    // they are queued.
    // `failed` is set when they could not be written whole: the journal
    // must then be written anew, and nothing goes after the part of a
    // record it may end with until then.
    void append(const std::string& file, Pieces bytes, std::shared_ptr<std::atomic<bool>> failed) {
        {
            std::lock_guard lock(mutex_);
            if (directAppends_ && bytes.size() <= kDirectAppendBytes && jobs_.empty() &&
                !busy_) {
                if (failed->load())
                    return;
                if (!appendLocked(file, bytes)) {
                    const int error = errno;
                    failed->store(true);
                    failed_(error);
                }
                return;
            }
        }
        post([file, failed, bytes = std::move(bytes)](Writer& w) {
            if (failed->load())
                return;
            std::unique_lock lock(w.mutex_);
            if (!w.appendLocked(file, bytes)) {
                const int error = errno;
                failed->store(true);
                lock.unlock();
                w.failed_(error);
            }
        });
    }

    // Returns once every append before is on the disk itself.
    void syncAllNow() {
        std::promise<void> done;
        auto future = done.get_future();
        post([&done](Writer& w) {
            std::unique_lock lock(w.mutex_);
            w.syncDue(lock, true);
            done.set_value();
        });
        future.wait();
    }

    // Syncs every append now (after the work in hand).
    void syncSoon() {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty() && !busy_) {
                if (!syncDue_)
                    return;
                syncAllNow_ = true;
            } else {
                jobs_.push_back([](Writer& w) {
                    std::lock_guard inner(w.mutex_);
                    w.syncAllNow_ = w.syncDue_.has_value();
                });
            }
        }
        wake_.notify_one();
    }

    void remove(const std::string& file) {
        dropAppendFd(file);
        if (::unlink(file.c_str()) == 0)
            syncFolder(file.substr(0, file.rfind('/')));
    }

private:
    struct AppendFile {
        int fd = -1;
        std::optional<Clock::time_point> unsyncedSince;
    };

    bool appendLocked(const std::string& file, const Pieces& bytes) {
        auto it = appendFds_.find(file);
        if (it == appendFds_.end()) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0)
                return false;
            it = appendFds_.emplace(file, AppendFile{fd, {}}).first;
        }
        const bool written = writeAll(it->second.fd, bytes);
        const int error = errno;
        if (!it->second.unsyncedSince) {
            const Clock::time_point now = Clock::now();
            it->second.unsyncedSince = now;
            if (!syncDue_ || now + kSyncDelay < *syncDue_) {
                syncDue_ = now + kSyncDelay;
                if (std::this_thread::get_id() != thread_.get_id())
                    wake_.notify_one();
            }
        }
        errno = error;
        return written;
    }

    // A journal that goes or is written anew needs no sync of its appends.
    void dropAppendFd(const std::string& file) {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            if (auto it = appendFds_.find(file); it != appendFds_.end()) {
                fd = it->second.fd;
                appendFds_.erase(it);
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Syncs the journals whose time has come (all of them when stopping),
    // with the lock released while the disk works; `busy_` keeps other
    // threads' appends queued meanwhile, and the descriptors open.
    void syncDue(std::unique_lock<std::mutex>& lock, bool all) {
        const Clock::time_point now = Clock::now();
        std::vector<int> fds;
        std::optional<Clock::time_point> next;
        for (auto& [file, open] : appendFds_) {
            if (!open.unsyncedSince)
                continue;
            const Clock::time_point due = *open.unsyncedSince + kSyncDelay;
            if (all || due <= now) {
                fds.push_back(open.fd);
                open.unsyncedSince.reset();
            } else if (!next || due < *next) {
                next = due;
            }
        }
        syncDue_ = next;
        busy_ = true;
        lock.unlock();
        for (int fd : fds)
            ::fdatasync(fd);
        lock.lock();
        busy_ = false;
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!jobs_.empty()) {
                std::function<void(Writer&)> job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
                lock.unlock();
                job(*this);
                lock.lock();
                busy_ = false;
            } else if (stopping_) {
                syncDue(lock, true);
                return;
            } else if (syncAllNow_ || (syncDue_ && Clock::now() >= *syncDue_)) {
                const bool all = syncAllNow_;
                syncAllNow_ = false;
                syncDue(lock, all);
            } else if (syncDue_) {
                wake_.wait_until(lock, *syncDue_);
            } else {
                wake_.wait(lock);
            }
        }
    }

    static constexpr std::size_t kDirectAppendBytes = 64 * 1024;

    const bool directAppends_;
    const std::function<void(int)> failed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Writer&)>> jobs_;
    bool stopping_ = false;
    bool busy_ = false; // the writer thread is running a job or syncing
    // Guarded by the mutex; the descriptors are closed by the writer thread only.
    std::map<std::string, AppendFile> appendFds_;
    std::optional<Clock::time_point> syncDue_;
    bool syncAllNow_ = false;
    std::thread thread_;
};

// ---- one document's journal ----------------------------------------------

// What the writer thread learns of the saved file a journal's edits apply
// to: read on its first need only, as it stays the same until the journal
// goes (a save ends the journal).
struct SavedBase {
    bool read = false;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> lengthAndChecksum;
};

// The header of a journal, on the writer thread: it names the saved file
// with its length and checksum when they can be vouched for (recovery then
// knows whether the file changed since), else only its path.
JournalHeader headerFor(const std::string& path, const FileStamp& stamp, SavedBase& base) {
    if (!base.read) {
        base.lengthAndChecksum = fileChecksum(path, &stamp);
        base.read = true;
    }
    JournalHeader header;
    header.path = path;
    if (base.lengthAndChecksum) {
        header.kind = JournalKind::EditsOfSavedFile;
        header.baseLength = base.lengthAndChecksum->first;
        header.baseChecksum = base.lengthAndChecksum->second;
    }
    return header;
}

struct LiveJournal {
    QPointer<Editor> watcher;
    std::vector<QMetaObject::Connection> connections;
    std::string file;
    bool started = false;       // its first write is on its way
    std::uint64_t appended = 0; // edit bytes written after the last whole text
    Pieces pending;             // records not yet handed to the writer
    long insertAt = -1;         // an insertion still growing at its end
    std::string inserted;
    bool dirty = false;
    // Changed before it was watched: its edits so far are unknown, so it
    // starts with its whole text.
    bool changedUnseen = false;
    // Set by the writer when the saved file could not be vouched for: the
    // next flush writes the whole text.
    std::shared_ptr<std::atomic<bool>> wantsWhole = std::make_shared<std::atomic<bool>>(false);
    // The saved file's length and checksum, read once by the writer.
    std::shared_ptr<SavedBase> base = std::make_shared<SavedBase>();

    // The last insertion, whose bytes are still only in the document.
    long unreadAt = -1;
    long unreadLength = 0;

    void readUnread(Editor* editor) {
        if (unreadAt < 0)
            return;
        if (insertAt < 0 || unreadAt != insertAt + static_cast<long>(inserted.size())) {
            closeInsertion();
            insertAt = unreadAt;
        }
        editor->appendTextRange(inserted, unreadAt, unreadAt + unreadLength);
        unreadAt = -1;
    }
    void closeInsertion() {
        if (insertAt >= 0) {
            // The head first: it reads the length of what is then moved.
            std::string head =
                journalInsertHead(static_cast<std::uint64_t>(insertAt), inserted.size());
            pending.addRecord(std::move(head), std::exchange(inserted, std::string()));
            insertAt = -1;
        }
    }
    void reset() {
        started = dirty = changedUnseen = false;
        appended = 0;
        pending.clear();
        insertAt = -1;
        inserted.clear();
        unreadAt = -1;
        wantsWhole = std::make_shared<std::atomic<bool>>(false);
        base = std::make_shared<SavedBase>();
    }
};

struct Keeper {
    std::string folder;
    int lockFd = -1;
    std::unique_ptr<Writer> writer;
    std::map<DocumentRecord*, LiveJournal> journals;
    QTimer* timer = nullptr;
    unsigned serial = 0;
    // The first change not yet written, and whether a write is on its way.
    std::optional<std::chrono::steady_clock::time_point> unwrittenSince;
    bool flushPosted = false;
    bool retryPosted = false; // a failed write is tried again soon
};

Keeper* keeper = nullptr;

std::string bootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    std::string clean;
    for (char c : id)
        if (std::isalnum(static_cast<unsigned char>(c)))
            clean.push_back(c);
    return clean.empty() ? std::string("noboot") : clean;
}

// Makes the folder and those above it; on failure says which and why.
bool makeFolders(const std::string& path, std::string& why) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = path + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

// Said once in a run, in the status bar and a message box: the user learns
// that a crash now would lose work, and the box does not come back at every
// keystroke while the disk stays full.
bool unsafeSaid = false;
void sayJournalsUnsafe(const std::string& why) {
    if (unsafeSaid)
        return;
    unsafeSaid = true;
    const std::string text = "Unsaved changes cannot be kept safe: " + why;
    if (frameWindow)
        frameWindow->setGlobalStatus("Journal...", text);
    showWarning(text, frameOwner());
}

// A failed write is tried again this long after, as a whole text, until
// the disk has room again.
constexpr int kRetryWriteMs = 2000;

// File systems on which a short write never waits for a server or a
// program: a network or user-space one may.
bool onLocalDisk(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

void flushAll(bool typingStopped = false);

// Called at each change. Waking the program to write costs more than the
// write, so while typing goes on the changes are written after a key, once
// the oldest of them has waited kFlushDelayMs; the timer writes them only
// when typing stops, kIdleFlushMs after the last change.
void scheduleFlush() {
    if (!keeper || !keeper->timer)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!keeper->unwrittenSince) {
        keeper->unwrittenSince = now;
    } else if (now - *keeper->unwrittenSince >= std::chrono::milliseconds(kFlushDelayMs) &&
               !keeper->flushPosted) {
        // After the change under way, in this pass of the event loop.
        keeper->flushPosted = true;
        QMetaObject::invokeMethod(keeper->timer, [] { flushAll(); }, Qt::QueuedConnection);
    }
    keeper->timer->start(kIdleFlushMs);
}

// On the program's thread, after a journal write failed: the user is told
// once, and the journals that failed are written whole a little later.
void journalWriteFailed(int error) {
    if (!keeper)
        return;
    sayJournalsUnsafe(keeper->folder + ": " + std::strerror(error));
    if (keeper->retryPosted)
        return;
    keeper->retryPosted = true;
    QTimer::singleShot(kRetryWriteMs, keeper->timer, [] {
        keeper->retryPosted = false;
        scheduleFlush();
    });
}

void flushOne(DocumentRecord* record, LiveJournal& j) {
    if (j.watcher)
        j.readUnread(j.watcher);
    j.closeInsertion();
    if ((!j.dirty && !j.wantsWhole->load()) || !j.watcher)
        return;
    j.dirty = false;
    Editor* editor = j.watcher;
    const long length = editor->length();
    // The whole text first when it is small, or when there is nothing it
    // could be edits of; then edits, until they outgrow it.
    const bool whole =
        j.wantsWhole->load() ||
        (!j.started ? length <= kWholeDocumentBytes || record->path.empty() ||
                          !record->diskStamp.known || j.changedUnseen
                    : j.appended + j.pending.size() > static_cast<std::uint64_t>(length));
    const std::string file = j.file, path = record->path;
    const FileStamp stamp = record->diskStamp;
    auto base = j.base;
    auto wantsWhole = j.wantsWhole;
    Pieces bytes = std::move(j.pending);
    j.pending.clear();
    Writer& writer = *keeper->writer;
    if (whole) {
        wantsWhole->store(false);
        j.appended = 0;
        // The text is read once, into the string that goes to the disk.
        std::string text;
        editor->appendTextRange(text, 0, length);
        Pieces snapshot;
        snapshot.addRecord(journalSnapshotHead(static_cast<std::uint64_t>(length)), std::move(text));
        writer.post([file, path, stamp, base, wantsWhole,
                     snapshot = std::move(snapshot)](Writer& w) {
            w.replace(file, journalHeaderRecord(headerFor(path, stamp, *base)), snapshot,
                      wantsWhole);
        });
    } else if (!j.started) {
        j.appended = bytes.size();
        QTimer* timer = keeper->timer;
        writer.post([file, path, stamp, base, wantsWhole, timer,
                     bytes = std::move(bytes)](Writer& w) {
            const JournalHeader header = headerFor(path, stamp, *base);
            if (header.kind == JournalKind::EditsOfSavedFile) {
                w.replace(file, journalHeaderRecord(header), bytes, wantsWhole);
                return;
            }
            // The edits alone would rebuild nothing: the whole text goes at
            // a flush asked for on the program's thread (dropped if the
            // timer is gone by then).
            wantsWhole->store(true);
            QMetaObject::invokeMethod(timer, [] { scheduleFlush(); }, Qt::QueuedConnection);
        });
    } else {
        j.appended += bytes.size();
        writer.append(file, std::move(bytes), wantsWhole);
    }
    j.started = true;
}

void flushAll(bool typingStopped) {
    if (!keeper)
        return;
    keeper->flushPosted = false;
    keeper->unwrittenSince.reset();
    keeper->timer->stop();
    for (auto& [record, j] : keeper->journals)
        flushOne(record, j);
    if (typingStopped)
        keeper->writer->syncSoon();
}

// The journal kept for `record`; null when there is none (or no keeper).
LiveJournal* journalOf(DocumentRecord* record) {
    if (!keeper)
        return nullptr;
    auto it = keeper->journals.find(record);
    return it == keeper->journals.end() ? nullptr : &it->second;
}

void dropJournal(LiveJournal& j) {
    if (j.started)
        keeper->writer->post([file = j.file](Writer& w) { w.remove(file); });
    j.reset();
}

void onTextChange(DocumentRecord* record, Editor* editor, int position, int type, int length) {
    if (!keeper || !(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT |
                             QsciScintillaBase::SC_MOD_BEFOREDELETE)))
        return;
    // A load fills the document without collecting undo: not a change of
    // the user's.
    if (editor->send(QsciScintillaBase::SCI_GETUNDOCOLLECTION) == 0)
        return;
    LiveJournal* live = journalOf(record);
    if (!live)
        return;
    LiveJournal& j = *live;
    // The insertion before this change is in place now, unchanged.
    j.readUnread(editor);
    if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
        j.unreadAt = position;
        j.unreadLength = length;
    } else {
        j.closeInsertion();
        j.pending.add(journalDeleteRecord(static_cast<std::uint64_t>(position),
                                          static_cast<std::uint64_t>(length)));
    }
    j.dirty = true;
    scheduleFlush();
}

void watchWith(DocumentRecord* record, LiveJournal& j, Editor* editor) {
    for (auto& c : j.connections)
        QObject::disconnect(c);
    j.connections.clear();
    if (j.watcher && j.watcher != editor)
        j.watcher->setReportingTextChanges(false);
    j.watcher = editor;
    if (!editor)
        return;
    editor->setReportingTextChanges(true);
    j.connections.push_back(QObject::connect(
        editor, &QsciScintillaBase::SCN_MODIFIED, editor,
        [record, editor](int position, int type, const char*, int length, int, int, int, int,
                         int, int) { onTextChange(record, editor, position, type, length); }));
    j.connections.push_back(
        QObject::connect(editor, &QsciScintillaBase::SCN_SAVEPOINTREACHED, editor, [record] {
            if (LiveJournal* live = journalOf(record))
                dropJournal(*live);
        }));
}

void viewCreated(ViewWindow* view) {
    if (!keeper || !view || !view->record() || !view->editor())
        return;
    DocumentRecord* record = view->record();
    auto [it, fresh] = keeper->journals.try_emplace(record);
    if (fresh) {
        it->second.file = keeper->folder + "/doc-" + std::to_string(++keeper->serial) + ".journal";
        if (record->modified) {
            it->second.changedUnseen = true;
            it->second.dirty = true;
            scheduleFlush();
        }
    }
    if (!it->second.watcher)
        watchWith(record, it->second, view->editor());
}

void recordReleased(ViewWindow* view, DocumentRecord* record, bool last) {
    LiveJournal* live = journalOf(record);
    if (!live)
        return;
    LiveJournal& j = *live;
    if (last) {
        // Closed: saved before, or its changes thrown away on purpose.
        watchWith(record, j, nullptr);
        dropJournal(j);
        keeper->journals.erase(record);
        return;
    }
    if (view && j.watcher == view->editor()) {
        // Another view of the same document reports from now on; what the
        // leaving one gathered is kept.
        Editor* next = nullptr;
        for (ViewWindow* other : ViewTable)
            if (other && other != view && other->record() == record && other->editor())
                next = other->editor();
        view->editor()->setReportingTextChanges(false);
        watchWith(record, j, next);
    }
}

} // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileChecksum(const std::string& path,
                                                                     const FileStamp* expected) {
    if (path.empty() || (expected && !expected->known))
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto unchanged = [&] { return !expected || sameStamp(stampOfDescriptor(fd), *expected); };
    std::optional<std::pair<std::uint64_t, std::uint64_t>> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && unchanged()) {
        std::uint64_t sum = kChecksumSeed, length = 0;
        std::string buffer(1 << 20, '\0');
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            sum = checksum64(std::string_view(buffer.data(), static_cast<std::size_t>(n)), sum);
            length += static_cast<std::uint64_t>(n);
        }
        if (ok && unchanged())
            result = std::make_pair(length, sum);
    }
    ::close(fd);
    return result;
}

std::string journalsRoot() {
    const std::string folder = xdgFolder("XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder + "/quillet32/journals";
}

namespace {

// An exit from within the toolkit (the display gone: "The X11 connection
// broke") skips the program's own end: what was typed since the last write
// is written, from the thread that ran the journals, before the process
// goes. A clean end has stopped the journals already.
std::thread::id journalsThread;
void writeJournalsAtExit() {
    if (keeper && std::this_thread::get_id() == journalsThread) {
        flushRecoveryJournals();
        keeper->writer->syncAllNow();
    }
}

} // namespace

bool startRecoveryJournals(std::string* why) {
    if (keeper)
        return true;
    static const bool atExit = std::atexit(&writeJournalsAtExit) == 0;
    (void)atExit;
    journalsThread = std::this_thread::get_id();
    std::string reason;
    const auto fail = [&](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    const std::string root = journalsRoot();
    if (root.empty())
        return fail("no state folder: " + whyNoXdgFolder("XDG_STATE_HOME"));
    if (!makeFolders(root, reason))
        return fail(reason);
    // Named by boot and process, made unique: a process id comes back after
    // a reboot, and a process may start journaling more than once.
    std::string name = root + "/" + bootId() + "-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        return fail(root + ": " + std::strerror(errno));
    const std::string folder = name;
    const std::string lockPath = folder + "/lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(folder.c_str());
        return fail(folder + ": " + std::strerror(error));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(lockPath + ": " + std::strerror(error));
    }
    keeper = new Keeper;
    keeper->folder = folder;
    keeper->lockFd = fd;
    keeper->timer = new QTimer;
    keeper->timer->setSingleShot(true);
    QTimer* timer = keeper->timer;
    keeper->writer = std::make_unique<Writer>(onLocalDisk(folder), [timer](int error) {
        QMetaObject::invokeMethod(
            timer, [error] { journalWriteFailed(error); }, Qt::QueuedConnection);
    });
    QObject::connect(keeper->timer, &QTimer::timeout, keeper->timer, [] { flushAll(true); });
    viewLifeHooks.viewCreated = &viewCreated;
    viewLifeHooks.recordReleased = &recordReleased;
    // Views made before the start are watched too.
    for (ViewWindow* view : ViewTable)
        viewCreated(view);
    return true;
}

namespace {
int startRetryMs = 0; // journaling could not start: it is tried again this often

void retryStart() {
    if (startRetryMs <= 0 || keeper)
        return;
    if (startRecoveryJournals())
        return;
    QTimer::singleShot(startRetryMs, QCoreApplication::instance(), &retryStart);
}
} // namespace

void startRecoveryJournalsOrSayWhy(int retryMs) {
    std::string why;
    if (startRecoveryJournals(&why))
        return;
    sayJournalsUnsafe(why);
    startRetryMs = retryMs;
    QTimer::singleShot(startRetryMs, QCoreApplication::instance(), &retryStart);
}

void stopRecoveryJournals() {
    startRetryMs = 0;
    unsafeSaid = false;
    if (!keeper)
        return;
    flushAll();
    keeper->writer->drain();
    viewLifeHooks.viewCreated = nullptr;
    viewLifeHooks.recordReleased = nullptr;
    for (auto& [record, j] : keeper->journals)
        watchWith(record, j, nullptr);
    keeper->writer.reset();
    delete keeper->timer;
    // The folder goes when nothing is left in it but the lock: documents
    // still open with unsaved changes keep theirs for the next start.
    bool empty = true;
    for (auto& [record, j] : keeper->journals)
        empty = empty && !j.started;
    if (empty) {
        ::unlink((keeper->folder + "/lock").c_str());
        ::rmdir(keeper->folder.c_str());
    }
    ::close(keeper->lockFd);
    delete keeper;
    keeper = nullptr;
}

bool recoveryJournalsRunning() {
    return keeper != nullptr;
}

std::string ownJournalFolder() {
    return keeper ? keeper->folder : std::string();
}

void flushRecoveryJournals() {
    if (!keeper)
        return;
    // Twice: the writer may find on the first round that a saved file
    // cannot be vouched for, and ask for the whole text.
    for (int round = 0; round < 2; ++round) {
        flushAll();
        keeper->writer->drain();
    }
}

void journalBeforeSave(DocumentRecord* record, std::string_view text) {
    LiveJournal* live = journalOf(record);
    if (!live)
        return;
    LiveJournal& j = *live;
    flushOne(record, j);
    if (!j.started || j.wantsWhole->load())
        return;
    Pieces mark;
    mark.add(journalSavingRecord(text));
    j.appended += mark.size();
    keeper->writer->append(j.file, std::move(mark), j.wantsWhole);
    keeper->writer->drain();
}

void keepJournalsAndEnd(int signal) {
    if (keeper) {
        flushRecoveryJournals();
        keeper->writer->syncAllNow();
    }
    // As a killed editor would end, its journals left for the next start,
    // but with nothing lost.
    ::_exit(128 + signal);
}


} // namespace q32
