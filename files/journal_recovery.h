// Unsaved work a crashed or killed editor left in its recovery journals,
// offered back at the next start.
#pragma once

#include "files/recovery_journal.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace q32 {

struct FoundJournal {
    std::string file;             // the journal
    JournalContent content;
    std::int64_t changedAt = 0;   // seconds since the epoch, of its last write
    // The journal's edits were made to a saved file that is no longer as it
    // was (or is gone); with a whole text it goes into a new document.
    bool fileChanged = false;
    bool recoverable = true;      // false: changed file and no whole text
};

// The journals of editors that are gone, newest first. Each such editor's
// folder is locked by this one until releaseScannedJournals, so that a second
// editor starting meanwhile never takes them too. Journals that cannot be
// read are set aside (renamed with ".damaged") and listed in `refused` with
// the reason.
// Journals set aside at an earlier start (".damaged", ".kept") are listed
// until they are kSetAsideDays old; then they go, and with them the folder
// of the editor that left them.
inline constexpr int kSetAsideDays = 30;
struct SetAsideJournal {
    std::string file;
    std::int64_t since = 0; // seconds since the epoch, when it was set aside
};
struct JournalScan {
    std::vector<FoundJournal> found;
    std::vector<SetAsideJournal> setAside;
    std::vector<std::pair<std::string, std::string>> refused;
    std::vector<std::string> folders;
    std::vector<int> locks;
    bool stopped = false; // the user stopped it: nothing found counts
};
// How far a scan has come, in bytes of journals read; `stop` asks it to end
// (what it found so far is then left for the next start).
struct ScanProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> stop{false};
};
JournalScan scanJournals(ScanProgress* progress = nullptr);
void releaseScannedJournals(JournalScan& scan);

// The list shown: one checked entry per journal.
class RecoveryDialog : public QDialog {
    Q_OBJECT
public:
    RecoveryDialog(QWidget* parent, const std::vector<FoundJournal>& found,
                   const std::vector<SetAsideJournal>& setAside = {});
    QListWidget* list() const { return list_; }
    std::vector<bool> chosen() const;

private:
    QListWidget* list_;
};

// How a journal's line in the list reads.
std::string recoveryEntryText(const FoundJournal& journal);

// Puts one journal's text into a view, marked modified, nothing saved;
// false, with the reason, when it cannot.
bool recoverJournal(const FoundJournal& journal, std::string& reason);

// At start: scans, asks, recovers what the user keeps, and removes the
// journals recovered or declined. Nothing is shown when nothing is found.
void offerRecovery();

} // namespace q32
