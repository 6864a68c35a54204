#include "files/journal_recovery.h"

#include "files/file_loader.h"
#include "files/file_messages.h"
#include "files/open_file.h"
#include "files/recovery_keeper.h"
#include "platform/editor.h"
#include "platform/file_save.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QProgressDialog>
#include <QEventLoop>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace q32 {
namespace {

// A journal larger than this is not read: it holds at most the whole text
// of a document (no larger than the editor opens) and edits until they
// outgrow that text, when the text is written whole again.
constexpr off_t kLargestJournal = 2 * off_t(kLargestDocument) + (off_t(1) << 20);

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::optional<std::string> readPlainFile(const std::string& path, std::string& error);

// The hand-over of recovered journals, so that a kill midway neither loses
// them nor offers them twice. The recovering editor writes, in its own
// folder, the list of the old journals it takes ("taken"), renames them
// ".taken", writes its own journals of the recovered text, then marks the
// list done ("taken.done") and removes the old ones and both marks. A later
// scan that finds the list puts the old journals back when it is not done,
// and removes them when it is.
constexpr const char* kTakenList = "taken";
constexpr const char* kTakenDone = "taken.done";

// The marks are written as every file is saved: whole, synced, by name too.
bool writeSynced(const std::string& path, const std::string& bytes) {
    return writeWholeFile(path, bytes).ok;
}

// Settles the hand-over a dead editor left in `folder`, if any. Only old
// journals of this user's, under the journals' root, named as taken ones,
// are touched, whatever the list says.
void settleHandOver(const std::string& root, const std::string& folder) {
    const std::string list = folder + "/" + kTakenList;
    std::string error;
    const auto bytes = readPlainFile(list, error);
    if (!bytes)
        return;
    struct stat done {};
    const bool finished = ::lstat((folder + "/" + kTakenDone).c_str(), &done) == 0;
    std::size_t from = 0;
    while (from < bytes->size()) {
        std::size_t end = bytes->find('\n', from);
        if (end == std::string::npos)
            end = bytes->size();
        const std::string taken = bytes->substr(from, end - from);
        from = end + 1;
        struct stat st {};
        if (taken.rfind(root + "/", 0) != 0 || taken.find("/../") != std::string::npos ||
            !endsWith(taken, ".journal.taken") || ::lstat(taken.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (finished)
            ::unlink(taken.c_str());
        else
            ::rename(taken.c_str(), taken.substr(0, taken.size() - 6).c_str());
    }
    ::unlink((folder + "/" + kTakenDone).c_str());
    ::unlink(list.c_str());
}

// The bytes of a plain file, read without blocking on anything else.
std::optional<std::string> readPlainFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a plain file";
    } else if (st.st_size > kLargestJournal) {
        error = "it is too large";
    } else {
        std::string data;
        data.resize(static_cast<std::size_t>(st.st_size));
        std::size_t at = 0;
        while (at < data.size()) {
            const ssize_t n = ::read(fd, data.data() + at, data.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        data.resize(at);
        bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

// Whether the file at `path` is still the saved file the journal's edits
// were made to.
bool stillTheSavedFile(const JournalContent& content) {
    if (content.header.kind != JournalKind::EditsOfSavedFile)
        return false;
    // A file of another length has changed: no need to read it (it may
    // have grown to gigabytes since).
    struct stat st {};
    if (::stat(content.header.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != content.header.baseLength)
        return false;
    const auto file = fileChecksum(content.header.path, nullptr);
    return file && file->first == content.header.baseLength &&
           file->second == content.header.baseChecksum;
}

// The textChecksum of the plain file at `path`, read a piece at a time;
// nothing when it cannot be read.
std::optional<std::uint64_t> savedChecksumOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    TextChecksum sum;
    std::string buffer(std::size_t{1} << 20, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        sum.add(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return ok ? std::optional<std::uint64_t>(sum.value()) : std::nullopt;
}

// Whether the file at the journal's path already holds the text the journal
// ends with (a save that finished just before the editor was killed). Told
// from the save's own record, or by rebuilding a whole text; the file is read
// only when its length fits.
bool fileHoldsTheEndState(const JournalContent& content) {
    if (content.header.path.empty() || !content.editsFit)
        return false;
    struct stat st {};
    if (::stat(content.header.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != content.endLength)
        return false;
    // A save begun with the journal's last state: the file holds it when
    // its length and checksum are the ones the save was to write.
    if (content.saving && content.saving->first == content.endLength &&
        savedChecksumOf(content.header.path) == content.saving->second)
        return true;
    if (!content.snapshot)
        return false;
    std::string error;
    const auto file = readPlainFile(content.header.path, error);
    if (!file)
        return false;
    const auto text = rebuildText(content, std::string_view(), error);
    return text && *text == *file;
}

// A journal, opened to be read a piece at a time.
std::shared_ptr<const JournalSource> openJournal(const std::string& path, std::int64_t* changedAt,
                                                 std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a plain file";
    } else if (st.st_size > kLargestJournal) {
        error = "it is larger than the journal of any document could be";
    } else {
        if (changedAt)
            *changedAt = st.st_mtim.tv_sec;
        return journalInFile(fd, static_cast<std::uint64_t>(st.st_size));
    }
    ::close(fd);
    return nullptr;
}

// Renamed, and dated now: it is kept kSetAsideDays from today.
void setAside(const std::string& file, const char* suffix) {
    const std::string aside = file + suffix;
    if (::rename(file.c_str(), aside.c_str()) == 0)
        ::utimensat(AT_FDCWD, aside.c_str(), nullptr, 0);
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    char buffer[32];
    if (bytes < 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f MiB",
                      static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buffer;
}

// A view for the recovered text: the saved file's own, or a new one.
ViewWindow* viewFor(const FoundJournal& journal, std::string& reason) {
    if (!journal.fileChanged && journal.content.header.kind == JournalKind::EditsOfSavedFile) {
        std::string why;
        if (openFileOrSayWhy(journal.content.header.path, true, why) != OpenOutcome::Opened) {
            reason = why.empty() ? "the file could not be opened" : why;
            return nullptr;
        }
        ViewWindow* view = activeView();
        if (!view || !view->record() || view->record()->path != journal.content.header.path) {
            reason = "the file could not be opened";
            return nullptr;
        }
        return view;
    }
    ViewWindow* view = createView(QRectF(0, 0, 1, 1));
    if (!view) {
        reason = "no window could be opened for it";
        return nullptr;
    }
    view->setAreaShare(QRectF(0, 0, 1, 1));
    if (const std::string& path = journal.content.header.path; !path.empty() && view->record()) {
        view->record()->recoveredFrom = path;
        view->setCaption(recoveredCaption(path));
    }
    return view;
}

} // namespace

JournalScan scanJournals(ScanProgress* progress) {
    JournalScan scan;
    const std::string root = journalsRoot();
    if (root.empty())
        return scan;
    const std::string own = ownJournalFolder();
    for (const std::string& name : entriesOf(root)) {
        const std::string folder = root + "/" + name;
        if (folder == own)
            continue;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // The lock is held by a running editor: its journals are its own.
        const int lock = ::open((folder + "/lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        scan.locks.push_back(lock);
        scan.folders.push_back(folder);
    }
    // Hand-overs a kill cut short, before any journal is read: they may put
    // journals back in other folders.
    for (const std::string& folder : scan.folders)
        settleHandOver(root, folder);
    if (progress) {
        std::uint64_t total = 0;
        for (const std::string& folder : scan.folders)
            for (const std::string& entry : entriesOf(folder)) {
                struct stat st {};
                if (endsWith(entry, ".journal") &&
                    ::lstat((folder + "/" + entry).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    total += static_cast<std::uint64_t>(st.st_size);
            }
        progress->total = total;
    }
    for (const std::string& folder : scan.folders) {
        // Journals set aside before: kept for a while where the user can
        // find them, then removed.
        const std::time_t now = std::time(nullptr);
        for (const std::string& entry : entriesOf(folder)) {
            if (!endsWith(entry, ".journal.damaged") && !endsWith(entry, ".journal.kept"))
                continue;
            const std::string file = folder + "/" + entry;
            struct stat aside {};
            if (::lstat(file.c_str(), &aside) != 0 || !S_ISREG(aside.st_mode))
                continue;
            const std::int64_t since = aside.st_mtim.tv_sec;
            if (now - since > std::int64_t(kSetAsideDays) * 24 * 3600)
                ::unlink(file.c_str());
            else
                scan.setAside.push_back({file, since});
        }
        for (const std::string& entry : entriesOf(folder)) {
            const std::string file = folder + "/" + entry;
            if (endsWith(entry, ".journal.new")) {
                ::unlink(file.c_str()); // a rewrite that never finished
                continue;
            }
            if (!endsWith(entry, ".journal"))
                continue;
            std::string error;
            FoundJournal found;
            found.file = file;
            std::optional<JournalContent> content;
            if (auto source = openJournal(file, &found.changedAt, error)) {
                const std::uint64_t before = progress ? progress->done.load() : 0;
                const std::uint64_t size = source->size();
                content = parseJournal(std::move(source), error, [&](std::uint64_t read) {
                    if (!progress)
                        return true;
                    progress->done = before + read;
                    return !progress->stop.load();
                });
                if (progress)
                    progress->done = before + size;
            }
            if (progress && progress->stop.load()) {
                scan.stopped = true;
                scan.found.clear();
                return scan;
            }
            if (!content) {
                setAside(file, ".damaged");
                scan.refused.emplace_back(file, error);
                continue;
            }
            found.content = std::move(*content);
            if (!found.content.snapshot &&
                found.content.header.kind != JournalKind::EditsOfSavedFile) {
                ::unlink(file.c_str()); // nothing was written yet but its header
                continue;
            }
            if (found.content.header.kind == JournalKind::EditsOfSavedFile &&
                !stillTheSavedFile(found.content)) {
                found.fileChanged = true;
                found.recoverable = found.content.snapshot.has_value();
            } else if (found.content.header.kind == JournalKind::Snapshots &&
                       !found.content.header.path.empty()) {
                // Whether the file changed cannot be told: a new document.
                found.fileChanged = true;
            }
            // Saved just before the end: nothing is left to recover.
            if (found.fileChanged && fileHoldsTheEndState(found.content)) {
                ::unlink(file.c_str());
                continue;
            }
            scan.found.push_back(std::move(found));
        }
    }
    std::stable_sort(scan.found.begin(), scan.found.end(),
                     [](const FoundJournal& a, const FoundJournal& b) {
                         return a.changedAt > b.changedAt;
                     });
    return scan;
}

void releaseScannedJournals(JournalScan& scan) {
    for (std::size_t i = 0; i < scan.folders.size(); ++i) {
        const std::string& folder = scan.folders[i];
        // A folder left with nothing but its lock goes.
        const auto entries = entriesOf(folder);
        if (entries.size() == 1 && entries[0] == "lock") {
            ::unlink((folder + "/lock").c_str());
            ::rmdir(folder.c_str());
        }
    }
    for (int fd : scan.locks)
        ::close(fd);
    scan.locks.clear();
    scan.folders.clear();
}

std::string recoveryEntryText(const FoundJournal& journal) {
    const JournalContent& c = journal.content;
    std::string text = c.header.path.empty() ? std::string("[Untitled]") : c.header.path;
    text += " - ";
    text += QDateTime::fromSecsSinceEpoch(journal.changedAt)
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .toStdString();
    text += " - ";
    if (c.snapshot && c.editCount == 0)
        text += "whole text, " + sizeText(c.snapshot->length);
    else
        text += sizeText(c.changedBytes) + " changed";
    if (!journal.recoverable)
        text += " (the file changed on disk since: cannot be recovered)";
    else if (journal.fileChanged && !c.header.path.empty())
        text += " (the file changed on disk since: recovered as a new document)";
    return text;
}

namespace {

// Rows drawn whole: wrapped to the list's width at blanks, and anywhere in
// a word (a long path) that is wider still.
class WholeRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(o.widget);
        const int width = view ? view->viewport()->width() : 600;
        o.rect = QRect(0, 0, width, 1 << 20);
        const QRect text = textRect(o);
        const QRect needed =
            o.fontMetrics.boundingRect(QRect(0, 0, std::max(40, text.width()), 1 << 20),
                                       kWrap, o.text);
        return QSize(width, std::max(QStyledItemDelegate::sizeHint(option, index).height(),
                                     needed.height() + 4));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        const QPalette::ColorGroup group = !(o.state & QStyle::State_Enabled) ? QPalette::Disabled
                                                                             : QPalette::Normal;
        painter->save();
        painter->setPen(o.palette.color(group, (o.state & QStyle::State_Selected)
                                                   ? QPalette::HighlightedText
                                                   : QPalette::Text));
        painter->drawText(textRect(o), kWrap | Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

private:
    static constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

    static QRect textRect(const QStyleOptionViewItem& o) {
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget);
    }
};

} // namespace

RecoveryDialog::RecoveryDialog(QWidget* parent, const std::vector<FoundJournal>& found,
                               const std::vector<SetAsideJournal>& setAside)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Recover Unsaved Work"));
    auto* label = new QLabel(
        QStringLiteral("Quillet32 did not end properly last time. These documents had unsaved "
                       "changes. The checked ones are put back into views, not yet saved; the "
                       "others are discarded."),
        this);
    label->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("recoveryChoices"));
    list_->setMinimumHeight(160);
    for (const FoundJournal& journal : found) {
        auto* item = new QListWidgetItem(
            QFile::decodeName(QByteArray::fromStdString(recoveryEntryText(journal))), list_);
        item->setFlags(journal.recoverable ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                                              Qt::ItemIsSelectable)
                                           : Qt::ItemFlags());
        item->setCheckState(journal.recoverable ? Qt::Checked : Qt::Unchecked);
    }
    for (const SetAsideJournal& aside : setAside) {
        const QString until =
            QDateTime::fromSecsSinceEpoch(aside.since + std::int64_t(kSetAsideDays) * 24 * 3600)
                .toString(QStringLiteral("yyyy-MM-dd"));
        auto* item = new QListWidgetItem(
            QFile::decodeName(QByteArray::fromStdString(aside.file)) +
                QStringLiteral(" - set aside, removed after ") + until,
            list_);
        item->setFlags(Qt::ItemFlags());
    }
    // Every row whole: the list as wide as its longest row, as far as the
    // screen allows; beyond that a row wraps, in a long path too.
    list_->setItemDelegate(new WholeRows(list_));
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int widest = 0;
    for (int row = 0; row < list_->count(); ++row)
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(row)->text()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 - 60 : 1200;
    // The check box, the frame and a vertical scroll bar beside the text.
    const int extra = 2 * list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                      list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    list_->setMinimumWidth(std::clamp(widest + extra, 560, std::max(560, room)));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* recover = buttons->addButton(QStringLiteral("&Recover"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Not Now"), QDialogButtonBox::RejectRole);
    recover->setDefault(true);
    recover->setAutoDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    recover->setFocus();
}

std::vector<bool> RecoveryDialog::chosen() const {
    std::vector<bool> out;
    for (int row = 0; row < list_->count(); ++row)
        out.push_back(list_->item(row)->checkState() == Qt::Checked);
    return out;
}

bool recoverJournal(const FoundJournal& journal, std::string& reason) {
    if (!journal.recoverable) {
        reason = "the file changed on disk since the changes were made";
        return false;
    }
    const JournalContent& c = journal.content;
    if (!editsFit(c, reason))
        return false;
    ViewWindow* view = viewFor(journal, reason);
    if (!view)
        return false;
    Editor* editor = view->editor();
    editor->send(QsciScintillaBase::SCI_BEGINUNDOACTION);
    // Through the target, with lengths: the text may hold NUL bytes. The
    // texts come from the journal a piece at a time, never whole.
    auto insertAt = [editor](std::uint64_t at, std::string_view bytes) {
        editor->send(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at),
                     static_cast<long>(at));
        editor->sendPtr(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.data());
    };
    bool read = true;
    if (c.snapshot) {
        editor->send(QsciScintillaBase::SCI_DELETERANGE, 0, editor->length());
        std::uint64_t end = 0;
        read = visitSnapshot(c, [&](std::string_view piece) {
            insertAt(end, piece);
            end += piece.size();
        });
    }
    if (read)
        read = visitEdits(c, [&](const JournalEdit& edit, std::string_view bytes) {
            if (edit.insert)
                insertAt(edit.position, bytes);
            else
                editor->send(QsciScintillaBase::SCI_DELETERANGE,
                             static_cast<unsigned long>(edit.position), static_cast<long>(edit.length));
        });
    editor->send(QsciScintillaBase::SCI_ENDUNDOACTION);
    if (!read) {
        // Nothing half recovered stays in the view.
        editor->send(QsciScintillaBase::SCI_UNDO);
        reason = "the journal could not be read again";
        return false;
    }
    editor->gotoPos(0);
    if (frameWindow)
        frameWindow->setStatus("Recovered...", c.header.path.empty() ? std::string("[Untitled]")
                                                                     : c.header.path);
    return true;
}

namespace {

// The scan, on a thread of its own: the window answers meanwhile, and a
// progress box shows when it takes a while ("Not Now" stops it and leaves
// every journal for the next start).
JournalScan scanWithProgress() {
    ScanProgress progress;
    JournalScan scan;
    QEventLoop loop;
    std::thread worker([&] {
        scan = scanJournals(&progress);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QProgressDialog box(QStringLiteral("Reading the unsaved work of the last run..."),
                        QStringLiteral("&Not Now"), 0, 1000, frameOwner());
    box.setWindowTitle(QStringLiteral("Quillet32"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(200);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setValue(0);
    QObject::connect(&box, &QProgressDialog::canceled, &box, [&progress] { progress.stop = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        const std::uint64_t total = std::max<std::uint64_t>(1, progress.total.load());
        box.setValue(static_cast<int>(std::min<std::uint64_t>(999, progress.done.load() * 1000 / total)));
    });
    tick.start(50);
    loop.exec();
    worker.join();
    return scan;
}

} // namespace

void offerRecovery() {
    JournalScan scan = scanWithProgress();
    if (scan.stopped) {
        releaseScannedJournals(scan); // kept for the next start
        return;
    }
    if (!scan.refused.empty()) {
        std::string text = "These recovery journals could not be read and were set aside:";
        for (const auto& [file, why] : scan.refused)
            text += "\n\n" + file + ": " + why + ".";
        showWarning(text, frameOwner());
    }
    if (scan.found.empty()) {
        releaseScannedJournals(scan);
        return;
    }
    RecoveryDialog dialog(frameOwner(), scan.found, scan.setAside);
    if (prompter().runDialog(dialog) != QDialog::Accepted) {
        releaseScannedJournals(scan); // kept for the next start
        return;
    }
    const std::vector<bool> chosen = dialog.chosen();
    std::string failures;
    std::vector<std::string> done;
    {
        ViewBatch batch;
        for (std::size_t i = 0; i < scan.found.size(); ++i) {
            const FoundJournal& journal = scan.found[i];
            if (!chosen[i] && journal.recoverable) {
                done.push_back(journal.file); // declined
                continue;
            }
            std::string reason;
            if (recoverJournal(journal, reason)) {
                done.push_back(journal.file);
            } else {
                setAside(journal.file, ".kept");
                failures += "\n\n" + (journal.content.header.path.empty()
                                          ? std::string("[Untitled]")
                                          : journal.content.header.path) +
                            ": " + reason + ". The journal stays in " + journal.file + ".kept";
            }
        }
    }
    if (frameWindow)
        frameWindow->updateWindowList();
    // The recovered text is in this editor's own journals before the old
    // ones go; see settleHandOver for a kill on the way.
    const std::string own = ownJournalFolder();
    std::string list;
    for (const std::string& file : done)
        list += file + ".taken\n";
    const bool handedOver = !own.empty() && !done.empty() && writeSynced(own + "/" + kTakenList, list);
    if (handedOver)
        for (const std::string& file : done)
            ::rename(file.c_str(), (file + ".taken").c_str());
    flushRecoveryJournals();
    if (handedOver)
        writeSynced(own + "/" + kTakenDone, std::string());
    for (const std::string& file : done)
        ::unlink((handedOver ? file + ".taken" : file).c_str());
    if (handedOver) {
        ::unlink((own + "/" + kTakenDone).c_str());
        ::unlink((own + "/" + kTakenList).c_str());
    }
    releaseScannedJournals(scan);
    if (!failures.empty())
        showWarning("Some unsaved work could not be recovered:" + failures, frameOwner());
}

} // namespace q32
