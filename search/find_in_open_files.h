// Find in Open Files: the dialog, the results list docked below the views,
// the views it opens at its matches, F8 and Shift+F8, and Replace in Open
// Files.
#pragma once

#include "search/open_files_search.h"

#include <QAbstractListModel>
#include "search/dialog_controls.h"

#include <QDialog>
#include <QDockWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace q32 {

class ViewWindow;
struct DocumentRecord;

enum FindInFilesControl : int {
    IdReplaceInFilesButton = 30120,
};

// The phrase, the replacement and the options of the Find dialog. Find All
// (the default button) closes it with Accepted; Replace in Open Files with
// kReplaceChosen. Both store what the dialog shows in SearchState.
class FindInFilesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kReplaceChosen = 2;
    explicit FindInFilesDialog(QWidget* owner);
    QComboBox* phraseBox() const { return phrase_; }

private:
    void phraseEdited();
    void store();

    QComboBox* phrase_;
    SearchOptionBoxes options_;
};

// The matches of one open document, as the search left them.
struct FileResults {
    DocumentRecord* record = nullptr; // compared with the serial before use
    std::uint64_t serial = 0;
    std::string path;
    DocumentMatches matches;
    std::uint64_t changes = 0; // the record's change count as searched
    bool stale = false;        // changed since
};

// The rows of the list: per file a heading, then its matches.
class ResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MatchSpanRole = Qt::UserRole + 1, StaleRole, HeadingRole };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void clear();
    // Adds a file's rows; the view learns of them at the next publish().
    void append(FileResults file);
    // Tells the view of every row appended since the last time, at once.
    void publish();
    // Rows appended and not yet published.
    int unpublishedRows() const { return allRows_ - rows_; }
    // The file and match of a row; match -1 for a file's heading.
    struct Place {
        int file = -1;
        int match = -1;
    };
    Place placeOf(int row) const;
    int rowOf(int file, int match) const;
    std::vector<FileResults>& files() { return files_; }
    std::size_t matchCount() const { return matchCount_; }
    void fileChanged(int file);

private:
    std::vector<FileResults> files_;
    std::vector<int> firstRow_; // each file's heading
    int rows_ = 0;              // the rows the view knows of
    int allRows_ = 0;           // and those appended since
    std::size_t matchCount_ = 0;
};

class ResultsPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget* owner);
    ~ResultsPanel() override;

    QListView* list() const { return list_; }
    ResultsModel& model() { return model_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }

    // A search's start, its headway and its end.
    void begin(const std::string& phrase, int documents);
    void advance(int done);
    void finish(bool stopped);
    bool running() const { return running_; }
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    const std::string& phrase() const { return phrase_; }
    const SearchPhrase& searched() const { return searched_; }
    void setSearched(SearchPhrase p) { searched_ = std::move(p); }

    // The title: the phrase and the counts.
    void showCounts();
    // Checks whether the file's document changed since the search; greys its
    // rows when it has. False when the file is no longer open.
    bool checkFile(int file);
    // The view a row's file is shown by, or null when it was closed.
    ViewWindow* viewOf(const FileResults& file) const;

    // Views opened from the list, still open.
    std::vector<QPointer<ViewWindow>>& opened() { return opened_; }
    bool isOpenedHere(const ViewWindow* view) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkSoon();

    QLabel* status_;
    QListView* list_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    ResultsModel model_;
    std::string phrase_;
    SearchPhrase searched_;
    bool running_ = false;
    bool cancelled_ = false;
    bool stopped_ = false;
    bool checkQueued_ = false;
    std::vector<QPointer<ViewWindow>> opened_;
};

// Search > Find in Open Files...: the dialog, then the search or the
// replacement it asks for.
void findInOpenFilesCommand();

// Every open document, once each, in the window list's order, is searched
// for the phrase in SearchState; the list shows the matches as they come and
// takes the keyboard at the end.
void findInOpenFiles();

// Replace in Open Files: counts, asks, replaces (one undo step per
// document), reports per file. Nothing is saved.
void replaceInOpenFiles();

// F8 and Shift+F8: the next or previous match in the list, shown in a view
// opened from the list; the keyboard stays with the views.
void stepToMatch(bool back);

// Opens the match (or the first match of the file) of a row of the list in
// a new view, its caption a search's, and gives it the keyboard.
void openResultRow(int row);

// Esc where the list is concerned: stops a running search, drops a view
// opened from the list (back to the list on the same match), or closes the
// list when it has the keyboard. False when Esc is not the list's.
bool escapeFromResults();

// The list as it stands (null before the first search in this frame).
ResultsPanel* resultsPanel();

// For tests: called after each document a search went through, with the
// number done.
std::function<void(int)>& afterDocumentSearched();

} // namespace q32
