/*
 * Searches every open document for the stored phrase and lists the matches in a dock panel; it
 * also replaces the phrase across documents after a confirmation. findInOpenFiles walks the
 * documents once each and appends each one's matches to ResultsModel. Along the way it publishes
 * rows and processes events, so the list grows and Cancel works during the search. ResultsModel
 * keeps one heading row per file followed by its match rows, addressed through firstRow_.
 * ResultsList lays the rows out by arithmetic, and MatchDelegate draws each match highlighted. The
 * panel watches application events to mark changed files stale, and openResultRow and stepToMatch
 * open a view at a match.
 */
#include "search/find_in_open_files.h"

#include "languages/language_setup.h"
#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "search/dialog_text.h"
#include "search/find_dialog.h"
#include "search/guarded_search.h"
#include "search/phrase_completion.h"
#include "search/replace.h"
#include "search/replace_dialog.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// Same typed-character limit as the Find dialog's field.
constexpr int kFindFieldCharacters = 245;
// While a search runs, the list is brought up to date this often.
constexpr int kEventsEveryMs = 40;
// and told of new rows, once it is full, when they have grown by half
// after this long, or after the longer while.
constexpr int kPublishEveryMs = 400;
constexpr int kPublishAnywayMs = 2000;

// The single results panel, made on first use by ensurePanel. The QPointer becomes null if the
// dock is destroyed, so every command checks it.
QPointer<ResultsPanel> panel;

// Example: plural(1, "match", "matches") gives "1 match" and plural(3, ...) gives "3 matches"; 0
// takes the plural form.
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string countsText(std::size_t matches, std::size_t files) {
    return plural(matches, "match", "matches") + " in " + plural(files, "file", "files");
}

QString fromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A line as the list shows it: tabs as spaces, so that rows line up.
QString shownText(std::string_view bytes) {
    // Each tab becomes exactly one space, so character positions in the shown text equal those in
    // the decoded line; data relies on this to place the highlight.
    QString text = fromBytes(bytes);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Draws a row's text with its match marked.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the row's background, selection and focus with the text removed. It then
    // draws the text itself in up to three runs, so the match can get its own background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        // Inset by 2 pixels on each side within the style's text rectangle; text outside it is
        // clipped.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(2, 0, -2, 0);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        const bool stale = index.data(ResultsModel::StaleRole).toBool();
        QColor ink = selected ? opt.palette.color(QPalette::HighlightedText)
                              : opt.palette.color(QPalette::Text);
        // Stale rows use the disabled text colour even when selected. Their match gets a grey
        // background instead of yellow.
        if (stale)
            ink = opt.palette.color(QPalette::Disabled, QPalette::Text);
        painter->save();
        painter->setClipRect(area);
        QFont font = opt.font;
        if (index.data(ResultsModel::HeadingRole).toBool())
            font.setBold(true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QPoint span = index.data(ResultsModel::MatchSpanRole).toPoint();
        int x = area.left();
        // Centres the glyph box vertically. Example: height 20, ascent 12 and descent 3 put the
        // baseline at top + 14.
        const int baseline = area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;
        auto draw = [&](const QString& part, bool marked) {
            const int w = metrics.horizontalAdvance(part);
            if (marked) {
                painter->fillRect(QRect(x, area.top() + 1, w, area.height() - 2),
                                  stale ? QColor(225, 225, 225) : QColor(255, 226, 110));
                painter->setPen(stale ? ink : QColor(Qt::black));
            } else {
                painter->setPen(ink);
            }
            painter->drawText(x, baseline, part);
            x += w;
        };
        // MatchSpanRole gives (start, length) in characters. Headings return (-1, 0) and fail this
        // test, as does a start past the text's end; a length running past the end is clipped by
        // mid.
        if (span.y() > 0 && span.x() >= 0 && span.x() < text.size()) {
            draw(text.left(span.x()), false);
            draw(text.mid(span.x(), span.y()), true);
            draw(text.mid(span.x() + span.y()), false);
        } else {
            draw(text, false);
        }
        painter->restore();
    }
};

// The results list: rows of one height, one under the other, placed by
// arithmetic. QListView places every row itself (with calls into the model
// for each) whenever rows come in, which for a list of a million matches
// costs about as much as the search; here a row's place is its number
// times the row height, and only the rows on screen are asked for. The
// vertical scroll bar counts rows, as QListView's does by default; the
// horizontal one spans the widest row shown so far.
class ResultsList : public QListView {
public:
    using QListView::QListView;

    // Each row spans the viewport width or the widest row seen, whichever is larger, and sits at
    // row times rowHeight_ minus the offset. Example: row 10 with height 18 and scroll value 4 is
    // at y = 180 - 72 = 108.
    QRect visualRect(const QModelIndex& index) const override {
        if (!isRow(index))
            return {};
        return QRect(-horizontalOffset(), index.row() * rowHeight_ - verticalOffset(),
                     std::max(contentWidth_, viewport()->width()), rowHeight_);
    }

    // The inverse of visualRect. Example: y 108 with scroll value 4 and height 18 gives row (108 +
    // 72) / 18 = 10. A point above or left of the content gives no index.
    QModelIndex indexAt(const QPoint& point) const override {
        if (!model() || point.y() < 0 || point.x() + horizontalOffset() < 0)
            return {};
        const int row = (point.y() + verticalOffset()) / rowHeight_;
        return row < rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    }

    // The vertical scroll value is a row number, so each hint picks the top row directly, and
    // setValue clamps a negative or too-large top to the range. Example: PositionAtCenter for row
    // 50 with 20 rows shown gives top 40.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        if (!isRow(index))
            return;
        const int row = index.row();
        const int shown = shownRows();
        const int first = verticalScrollBar()->value();
        int top = first;
        switch (hint) {
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - shown + 1;
            break;
        case PositionAtCenter:
            top = row - shown / 2;
            break;
        case EnsureVisible:
            if (row < first)
                top = row;
            else if (row >= first + shown)
                top = row - shown + 1;
            break;
        }
        verticalScrollBar()->setValue(top);
    }

    // Calls QAbstractItemView's layout instead of QListView's, so QListView's pass that places
    // every row is skipped.
    void doItemsLayout() override {
        measureRows();
        QAbstractItemView::doItemsLayout();
    }

    // A reset forgets the widest row, so the horizontal range shrinks until rows are painted
    // again.
    void reset() override {
        contentWidth_ = 0;
        QListView::reset();
    }

protected:
    // The vertical range is in rows: 1000 rows with 20 shown gives 0 to 980 with a page step of
    // 20. The horizontal range is in pixels, from contentWidth_.
    void updateGeometries() override {
        measureRows();
        const int shown = shownRows();
        QScrollBar* down = verticalScrollBar();
        down->setSingleStep(1);
        down->setPageStep(shown);
        down->setRange(0, std::max(0, rows() - shown));
        QScrollBar* across = horizontalScrollBar();
        across->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
        across->setPageStep(viewport()->width());
        across->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
        QAbstractItemView::updateGeometries();
    }

    QSize viewportSizeHint() const override { return QSize(contentWidth_, rows() * rowHeight_); }

    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    // Converts the row-counting scroll value into pixels for the base class, visualRect and
    // indexAt.
    int verticalOffset() const override { return verticalScrollBar()->value() * rowHeight_; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }

    // Home, End and the page keys work in rows. A page moves one row fewer than are shown, so one
    // row stays in view across the move. With no current row, the first row is chosen; Left and
    // Right keep the row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        const int count = rows();
        if (count == 0)
            return {};
        const QModelIndex current = currentIndex();
        if (!isRow(current))
            return model()->index(0, 0, rootIndex());
        int row = current.row();
        switch (action) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= std::max(1, shownRows() - 1);
            break;
        case MovePageDown:
            row += std::max(1, shownRows() - 1);
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
        }
        return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
    }

    // The rectangle is in viewport coordinates and is turned into a range of row numbers clipped
    // to the existing rows. A rectangle wholly above or below the rows selects nothing.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
        if (!selectionModel() || rows() == 0)
            return;
        const QRect r = rect.normalized();
        const int top = (r.top() + verticalOffset()) / rowHeight_;
        const int bottom = (r.bottom() + verticalOffset()) / rowHeight_;
        if (r.bottom() + verticalOffset() < 0 || top >= rows())
            return;
        const QItemSelection selection(
            model()->index(std::max(0, top), 0, rootIndex()),
            model()->index(std::min(bottom, rows() - 1), 0, rootIndex()));
        selectionModel()->select(selection, command);
    }

    // A range's rows are contiguous, so the union of its first and last rectangles covers it.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        for (const QItemSelectionRange& range : selection) {
            if (range.parent() != rootIndex() || !range.isValid())
                continue;
            region += visualRect(range.topLeft()).united(visualRect(range.bottomRight()));
        }
        return region;
    }

    // dy arrives in scroll-bar units, which are rows, so it is scaled to pixels.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy * rowHeight_); }

    // Paints only the rows that meet the update rectangle and asks the model for those indexes
    // alone. The per-row selected, focus and hover flags are set here.
    void paintEvent(QPaintEvent* event) override {
        if (!model() || !itemDelegate())
            return;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QStyle::State base = option.state;
        const bool enabled = (base & QStyle::State_Enabled) != 0;
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const QModelIndex hover = viewport()->underMouse()
                                      ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                      : QModelIndex();
        const QRect area = event->rect();
        // Example: an update rectangle from y 0 to 99, scroll value 4 and height 18 paints rows 4
        // through 9.
        const int first = std::max(0, (area.top() + verticalOffset()) / rowHeight_);
        const int last = std::min(rows() - 1, (area.bottom() + verticalOffset()) / rowHeight_);
        QPainter painter(viewport());
        int widest = contentWidth_;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            option.rect = visualRect(index);
            option.state = base;
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (enabled)
                option.palette.setCurrentColorGroup(QPalette::Normal);
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            option.state.setFlag(QStyle::State_MouseOver, index == hover);
            itemDelegateForIndex(index)->paint(&painter, option, index);
            // Width is measured from painted rows only, so the horizontal range reflects the rows
            // seen so far.
            widest = std::max(widest, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        if (widest > contentWidth_) {
            // A row wider than any before: the horizontal scroll bar grows.
            contentWidth_ = widest;
            // The scroll bars are updated after this paint has finished, not from inside it.
            QTimer::singleShot(0, this, [this] { updateGeometries(); });
        }
    }

private:
    int rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    bool isRow(const QModelIndex& index) const {
        return index.isValid() && index.model() == model() && index.parent() == rootIndex() &&
               index.row() < rows();
    }
    // At least 1, so paging and the scroll range still work in a viewport shorter than a row.
    int shownRows() const { return std::max(1, viewport()->height() / rowHeight_); }
    // The row height (every row's: one font), and the first row's width.
    void measureRows() {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // With no rows, the font's height stands in. contentWidth_ only ever grows here.
        int height = fontMetrics().height();
        if (rows() > 0 && itemDelegate()) {
            const QModelIndex first = model()->index(0, 0, rootIndex());
            const QSize size = itemDelegateForIndex(first)->sizeHint(option, first);
            height = size.height();
            contentWidth_ = std::max(contentWidth_, size.width());
        }
        // Kept at least 1 because indexAt, setSelection and paintEvent divide by it.
        rowHeight_ = std::max(1, height);
    }

    int rowHeight_ = 1;
    int contentWidth_ = 0;
};

// Docked at the bottom of the frame, which has to be a QMainWindow; otherwise there is no panel
// and findInOpenFiles returns.
ResultsPanel* ensurePanel() {
    if (panel)
        return panel;
    auto* frame = qobject_cast<QMainWindow*>(frameOwner());
    if (!frame)
        return nullptr;
    panel = new ResultsPanel(frame);
    frame->addDockWidget(Qt::BottomDockWidgetArea, panel);
    return panel;
}

// The open documents, once each, in the window list's order (the order of
// the views' slots), each through the first view that shows it.
std::vector<QPointer<ViewWindow>> documentsInListOrder() {
    std::vector<QPointer<ViewWindow>> views;
    std::vector<const DocumentRecord*> seen;
    for (ViewWindow* view : ViewTable) {
        if (!view || view->isDetached() || !view->record() || !view->editor())
            continue;
        if (std::find(seen.begin(), seen.end(), view->record()) != seen.end())
            continue;
        seen.push_back(view->record());
        views.emplace_back(view);
    }
    return views;
}

// prepareSearchText fills searchState.searchText, so it must run before that field is read.
SearchPhrase currentPhrase() {
    prepareSearchText();
    return {searchState.searchText, searchFlags()};
}

} // namespace

// ---- The dialog

FindInFilesDialog::FindInFilesDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Find in Open Files"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"));
    phrase_ = makePhraseBox(IdFindPhrase, kFindFieldCharacters);
    label->setBuddy(phrase_);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
    auto* replaceEdit = new QLineEdit;
    replaceEdit->setObjectName(controlName(IdReplaceText));
    replaceEdit->setMaxLength(kFindFieldCharacters);
    replaceLabel->setBuddy(replaceEdit);

    options_ = SearchOptionBoxes::make(true);

    QPushButton* findAll = makeButton("&Find All", IdDefaultButton);
    findAll->setDefault(true);
    QPushButton* replaceAll = makeButton("&Replace in Open Files", IdReplaceInFilesButton);
    QPushButton* cancel = makeButton("Cancel", IdCancelButton);
    connect(findAll, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    // Replace closes the dialog with its own result code, so findInOpenFilesCommand can tell it
    // apart from Find All.
    connect(replaceAll, &QPushButton::clicked, this, [this] {
        store();
        done(kReplaceChosen);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(phrase_, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceEdit, 1, 1);
    auto* options = new QVBoxLayout;
    options_.addTo(options);
    grid->addLayout(options, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {findAll, replaceAll, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    phrase_->clear();
    SetDialogTextUtf8(this, IdFindPhrase, searchState.findText);
    // Both fields start from the stored texts; the replacement field is also reached by its id.
    SetDialogTextUtf8(this, IdReplaceText, searchState.replaceText);
    phrase_->lineEdit()->selectAll();
    phrase_->setFocus();
    connect(phrase_->lineEdit(), &QLineEdit::textEdited, this, &FindInFilesDialog::phraseEdited);
}

void FindInFilesDialog::phraseEdited() {
    searchState.autoCompletePhrase = options_.autoComplete->isChecked() ? 1 : 0;
    if (searchState.autoCompletePhrase)
        CompleteFindPhrase(phrase_, false);
}

// Unlike the Find dialog, a failed read of the phrase clears the stored find text.
void FindInFilesDialog::store() {
    char text[kSearchTextSize] = {};
    if (GetDialogTextUtf8(this, IdFindPhrase, text, kDialogTextLimit) > 0)
        setSearchBuffer(searchState.findText, text);
    else
        searchState.findText[0] = '\0';
    GetDialogTextUtf8(this, IdReplaceText, text, kDialogTextLimit);
    setSearchBuffer(searchState.replaceText, text);
    options_.store();
    // Stored here as well as in phraseEdited, so the box's state is kept even when the phrase was
    // never edited.
    searchState.autoCompletePhrase = options_.autoComplete->isChecked() ? 1 : 0;
}

// ---- The model

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // Only the rows_ published rows exist for the view. Rows appended since then wait in allRows_
    // until publish runs.
    return parent.isValid() ? 0 : rows_;
}

QModelIndex ResultsModel::index(int row, int column, const QModelIndex& parent) const {
    // The view asks for every row's index as it lays the rows out: made
    // without the base class's round of virtual calls.
    if (row < 0 || row >= rows_ || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

// firstRow_ holds each file's heading row in ascending order, and upper_bound finds the last
// heading at or before row. Example: with headings at 0 and 4, row 5 gives file 1, match 0, and
// row 4 gives match -1, the heading.
ResultsModel::Place ResultsModel::placeOf(int row) const {
    if (row < 0 || row >= rows_)
        return {};
    const auto it = std::upper_bound(firstRow_.begin(), firstRow_.end(), row);
    const int file = static_cast<int>(it - firstRow_.begin()) - 1;
    return {file, row - firstRow_[static_cast<std::size_t>(file)] - 1};
}

// The inverse of placeOf for a match row. There is no range check, so file and match must exist.
int ResultsModel::rowOf(int file, int match) const {
    return firstRow_[static_cast<std::size_t>(file)] + 1 + match;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    const Place place = placeOf(index.row());
    if (place.file < 0)
        return {};
    const FileResults& file = files_[static_cast<std::size_t>(place.file)];
    switch (role) {
    case StaleRole:
        return file.stale;
    case HeadingRole:
        return place.match < 0;
    case Qt::ToolTipRole:
        return file.stale ? QStringLiteral("Changed since the search") : QVariant();
    case Qt::DisplayRole:
    case MatchSpanRole: {
        if (place.match < 0) {
            if (role == MatchSpanRole)
                return QPoint(-1, 0);
            return fromBytes(file.path) + QStringLiteral(" (") +
                   fromBytes(plural(file.matches.size(), "match", "matches")) +
                   (file.stale ? QStringLiteral(", changed since") : QString()) +
                   QStringLiteral(")");
        }
        // Each match refers to a stored line by index. The line keeps only part of its text,
        // starting at byte textFrom.
        const auto m = file.matches.matches()[static_cast<std::size_t>(place.match)];
        const DocumentMatches::Line& line = file.matches.lines()[m.line];
        // Line and column are shown counting from 1. Example: path a.txt, line number 9, column 4
        // gives "a.txt:10:5: ".
        const QString prefix = fromBytes(file.path + ":" + std::to_string(line.number + 1) + ":" +
                                         std::to_string(m.column + 1) + ": ");
        const std::string_view kept = file.matches.lineText(m.line);
        if (role == Qt::DisplayRole)
            return prefix + shownText(kept);
        // Where the match stands in the shown text, in characters.
        if (m.column < line.textFrom || m.column - line.textFrom > kept.size())
            return QPoint(-1, 0);
        const std::size_t from = m.column - line.textFrom;
        const std::size_t length = std::min<std::size_t>(m.length, kept.size() - from);
        // Byte offsets are turned into character counts by decoding, so multibyte UTF-8 before or
        // inside the match doesn't shift the highlight. The prefix's length is added because the
        // row shows the prefix first.
        const int before = static_cast<int>(fromBytes(kept.substr(0, from)).size());
        const int inside = static_cast<int>(fromBytes(kept.substr(from, length)).size());
        return QPoint(static_cast<int>(prefix.size()) + before, inside);
    }
    default:
        return {};
    }
}

// A full model reset, so the list drops its rows and selection; begin calls this at the start of
// each search.
void ResultsModel::clear() {
    beginResetModel();
    files_.clear();
    firstRow_.clear();
    rows_ = 0;
    allRows_ = 0;
    matchCount_ = 0;
    endResetModel();
}

// Rows are only counted here; the view learns of them when publish runs. Example: a file with 3
// matches appended after 5 rows gets heading row 5 and raises allRows_ to 9.
void ResultsModel::append(FileResults file) {
    firstRow_.push_back(allRows_);
    allRows_ += 1 + static_cast<int>(file.matches.size());
    matchCount_ += file.matches.size();
    files_.push_back(std::move(file));
}

// Announces all rows appended since the last publish in one insertion; nothing happens when none
// are pending.
void ResultsModel::publish() {
    if (allRows_ == rows_)
        return;
    beginInsertRows(QModelIndex(), rows_, allRows_ - 1);
    rows_ = allRows_;
    endInsertRows();
}

// Repaints the heading and the file's match rows, clipped to the published rows. A file whose rows
// are all unpublished emits nothing.
void ResultsModel::fileChanged(int file) {
    const int first = firstRow_[static_cast<std::size_t>(file)];
    const int last = std::min(
        rows_ - 1, first + static_cast<int>(files_[static_cast<std::size_t>(file)].matches.size()));
    if (first <= last)
        emit dataChanged(index(first), index(last));
}

// ---- The panel

ResultsPanel::ResultsPanel(QWidget* owner) : QDockWidget(owner) {
    setObjectName(QStringLiteral("findResults"));
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    list_ = new ResultsList;
    list_->setObjectName(QStringLiteral("findResultsList"));
    list_->setModel(&model_);
    list_->setItemDelegate(new MatchDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A fixed-pitch font keeps the path:line:column prefixes and the tab-expanded text aligned.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    list_->setFont(fixed);
    auto* bottom = new QHBoxLayout;
    status_ = new QLabel;
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("findResultsProgress"));
    progress_->setMaximumHeight(16);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("findResultsCancel"));
    cancel_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(cancel_);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    // Shown and hidden with each search without changing the panel's size:
    // a change of size lays out the frame and its views again.
    for (QWidget* w : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(cancel_)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    setWidget(body);
    resize(width(), 180);

    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    // A double-click opens by row number; a heading row opens its file's first match.
    connect(list_, &QListView::doubleClicked, this,
            [](const QModelIndex& index) { openResultRow(index.row()); });
    // On the application: the list's own keys, and the keys and clicks that
    // may change a document.
    qApp->installEventFilter(this);
}

ResultsPanel::~ResultsPanel() {
    // The filter sits on the whole application, so it is taken off when the panel goes.
    qApp->removeEventFilter(this);
}

// Clears the previous results and resets the flags before the first document is searched. The
// progress range is at least 1, so zero documents still gives a valid bar.
void ResultsPanel::begin(const std::string& phrase, int documents) {
    model_.clear();
    phrase_ = phrase;
    running_ = true;
    cancelled_ = false;
    stopped_ = false;
    progress_->setRange(0, std::max(1, documents));
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    show();
    raise();
    showCounts();
}

// Called by the search loop with the number of documents done so far.
void ResultsPanel::advance(int done) {
    progress_->setValue(done);
    showCounts();
}

void ResultsPanel::finish(bool stopped) {
    // Publishes any rows still pending, whatever the timing rules left.
    model_.publish();
    // The scroll bars span every row before a row is made current.
    list_->doItemsLayout();
    running_ = false;
    stopped_ = stopped;
    progress_->hide();
    cancel_->hide();
    showCounts();
    // Row 1 is the first match, since row 0 is the first file's heading; with only a heading or no
    // rows, nothing is made current.
    if (model_.rowCount() > 1)
        list_->setCurrentIndex(model_.index(1));
    list_->setFocus();
}

// The dock's title carries the phrase and the counts, so it changes as the search proceeds.
void ResultsPanel::showCounts() {
    const std::string counts = countsText(model_.matchCount(), model_.files().size());
    std::string title = "\"" + phrase_ + "\": " + counts;
    if (running_)
        title += " (searching...)";
    else if (stopped_)
        title += " (stopped)";
    setWindowTitle(fromBytes(title));
    status_->setText(running_ ? QStringLiteral("Searching...  Esc stops")
                              : QStringLiteral("Enter opens a match, F8 and Shift+F8 step, "
                                               "Esc closes"));
}

// A view counts only while the record's serial still equals the one saved at search time. The
// record's lastView is preferred; otherwise the first matching view in ViewTable is used.
ViewWindow* ResultsPanel::viewOf(const FileResults& file) const {
    ViewWindow* found = nullptr;
    for (ViewWindow* view : ViewTable)
        if (view && !view->isDetached() && view->record() == file.record &&
            file.record->serial == file.serial) {
            if (file.record->lastView == view)
                return view;
            if (!found)
                found = view;
        }
    return found;
}

// False when no view shows the file any more. Otherwise compares the record's change count with
// the one saved at search time; a file turns stale once, stays stale, and its rows are repainted.
bool ResultsPanel::checkFile(int index) {
    FileResults& file = model_.files()[static_cast<std::size_t>(index)];
    ViewWindow* view = viewOf(file);
    if (!view)
        return false;
    if (!file.stale && file.record->textChanges != file.changes) {
        file.stale = true;
        model_.fileChanged(index);
    }
    return true;
}

// Pointers to closed views are null and match nothing.
bool ResultsPanel::isOpenedHere(const ViewWindow* view) const {
    return view && std::any_of(opened_.begin(), opened_.end(),
                               [view](const QPointer<ViewWindow>& p) { return p == view; });
}

// Merges many events into one check that runs after the current event is handled, so the document
// already holds the change. Skipped during a search and when there are no results.
void ResultsPanel::checkSoon() {
    if (checkQueued_ || running_ || model_.files().empty())
        return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        checkQueued_ = false;
        // A comparison of two counts per file: every file, whichever view
        // the change came from.
        auto& files = model_.files();
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!files[i].stale)
                checkFile(static_cast<int>(i));
    });
}

// Enter on the list opens the current row and is consumed. All other events are passed on, since
// this filter sees every object's events.
bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == list_ && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored so the keypad's Enter counts too; any other modifier lets the
        // key through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            openResultRow(list_->currentIndex().row());
            return true;
        }
    }
    // Focusing the list checks every file at once, so the stale marks are current before the user
    // picks a row.
    if (watched == list_ && type == QEvent::FocusIn) {
        for (int i = 0; i < static_cast<int>(model_.files().size()); ++i)
            checkFile(i);
    }
    // What the user does to a document (typing, pasting, dropping) may
    // change it: its rows are checked once the change is made.
    if (isVisible() && (type == QEvent::KeyPress || type == QEvent::MouseButtonRelease ||
                        type == QEvent::Drop))
        checkSoon();
    return QDockWidget::eventFilter(watched, event);
}

// ---- The commands

ResultsPanel* resultsPanel() {
    return panel;
}

// A settable hook, called after each document in findInOpenFiles with the count done so far; it is
// empty until something assigns it.
std::function<void(int)>& afterDocumentSearched() {
    static std::function<void(int)> hook;
    return hook;
}

void findInOpenFilesCommand() {
    // The same command during a search cancels it instead of opening a second dialog.
    if (panel && panel->running()) {
        panel->cancel();
        return;
    }
    FindInFilesDialog dialog(frameOwner());
    const int result = prompter().runDialog(dialog);
    if (result == QDialog::Accepted)
        findInOpenFiles();
    else if (result == FindInFilesDialog::kReplaceChosen)
        replaceInOpenFiles();
    else
        focusActiveEditor();
}

void findInOpenFiles() {
    if (searchState.findText[0] == '\0')
        return;
    ResultsPanel* results = ensurePanel();
    if (!results || results->running())
        return;
    const SearchPhrase phrase = currentPhrase();
    // Checked again after preparation, since the prepared text is what gets searched.
    if (phrase.text.empty())
        return;
    // QPointer entries, because processEvents in the loop lets views close during the search. A
    // closed one becomes null and is skipped but still counted as done.
    const std::vector<QPointer<ViewWindow>> documents = documentsInListOrder();
    results->setSearched(phrase);
    // The title shows the find text as typed, not the prepared search text.
    results->begin(searchState.findText, static_cast<int>(documents.size()));

    QElapsedTimer sinceEvents, sincePublished;
    sinceEvents.start();
    sincePublished.start();
    bool stopped = false;
    bool anyShown = false;
    int done = 0;
    for (const QPointer<ViewWindow>& view : documents) {
        if (results->cancelled()) {
            stopped = true;
            break;
        }
        ++done;
        if (!view || view->isDetached() || !view->record())
            continue;
        Editor& editor = *view->editor();
        bool cancelled = false;
        // findMatches reports through cancelled when it stops early; the partial result is dropped
        // and the search ends.
        DocumentMatches matches = findMatches(editor, phrase, &cancelled);
        if (cancelled) {
            stopped = true;
            break;
        }
        bool added = false;
        if (!matches.empty()) {
            FileResults file;
            file.record = view->record();
            file.serial = file.record->serial;
            // An unsaved document is listed by its caption.
            file.path = file.record->path.empty() ? view->caption() : file.record->path;
            file.matches = std::move(matches);
            // The serial and change count saved here are what viewOf and checkFile later compare
            // against.
            file.changes = file.record->textChanges;
            results->model().append(std::move(file));
            added = true;
        }
        if (afterDocumentSearched())
            afterDocumentSearched()(done);
        // The list catches up now and then, and at once with its first rows.
        if ((added && !anyShown) || sinceEvents.elapsed() >= kEventsEveryMs) {
            anyShown = anyShown || added;
            // The view is told of new rows at once while its rows do not
            // fill it, then when the new rows are as many as those it has
            // and a while has gone by, or a longer while: each batch it is
            // told of costs it a round of updates.
            ResultsModel& model = results->model();
            // Rows that fit on screen, plus one. Example: a 300-pixel viewport with 18-pixel rows
            // gives 17.
            const int fills = results->list()->viewport()->height() /
                                  std::max(1, results->list()->sizeHintForRow(0)) +
                              1;
            const qint64 since = sincePublished.elapsed();
            // Example: with 1000 rows published and 1200 pending, rows are published at the first
            // check after 400 ms; with only 500 pending, they wait for 2 seconds.
            if (model.rowCount() < fills ||
                (model.unpublishedRows() >= model.rowCount() && since >= kPublishEveryMs) ||
                since >= kPublishAnywayMs) {
                model.publish();
                sincePublished.restart();
            }
            results->advance(done);
            // Lets the panel repaint and handles the Cancel button and Esc while the search runs.
            QApplication::processEvents();
            sinceEvents.restart();
        }
    }
    // A cancel that arrived during the last processEvents is still reported as stopped.
    if (results->cancelled())
        stopped = true;
    results->finish(stopped);
}

// Opens the match in a view of its document. A heading row means its file's first match. A
// document changed since the search gets the current match nearest the old start.
void openResultRow(int row) {
    ResultsPanel* results = panel;
    if (!results || results->running())
        return;
    ResultsModel& model = results->model();
    ResultsModel::Place place = model.placeOf(row);
    if (place.file < 0)
        return;
    if (place.match < 0) {
        place.match = 0;
        row = model.rowOf(place.file, 0);
    }
    FileResults& file = model.files()[static_cast<std::size_t>(place.file)];
    // checkFile also marks the file stale when its text has changed, which decides the branch
    // below.
    if (!results->checkFile(place.file)) {
        showWarning("\"" + file.path + "\" is no longer open.", frameOwner());
        return;
    }
    ViewWindow* source = results->viewOf(file);
    long start = file.matches.start(static_cast<std::size_t>(place.match));
    long end = file.matches.end(static_cast<std::size_t>(place.match));
    if (file.stale) {
        // Changed since: the match of the phrase nearest to where this one was.
        const DocumentMatches now = findMatches(*source->editor(), results->searched());
        if (now.empty()) {
            showWarning("\"" + results->phrase() + "\" is gone from \"" + file.path + "\".",
                        frameOwner());
            return;
        }
        // Nearest by start position; on a tie the earlier match wins, because the comparison is
        // strict.
        std::size_t best = 0;
        for (std::size_t i = 1; i < now.size(); ++i)
            if (std::labs(now.start(i) - start) < std::labs(now.start(best) - start))
                best = i;
        end = now.end(best);
        start = now.start(best);
    }
    // Makes this the list's current row, so stepToMatch continues from here.
    results->list()->setCurrentIndex(model.index(row));

    ViewWindow* from = activeView();
    ViewWindow* view = nullptr;
    // Stepping from a view the list opened on the same document moves it on;
    // one on another document gives way to the new view.
    const bool fromHere = results->isOpenedHere(from);
    // The view the list opened on this same document is reused; otherwise a new copy of the source
    // view is opened and recorded in opened.
    if (fromHere && from->record() == file.record) {
        view = from;
    } else {
        const bool placedBelow = pendingViewTop != 0;
        view = openCopy(source);
        if (!view)
            return;
        if (!placedBelow && from && from != view)
            takeSizeOf(view, from);
        setupLanguage(view);
        results->opened().emplace_back(view);
        // A list-opened view on another document is closed once its replacement exists. The new
        // view is made active if closing left some other view active.
        if (fromHere && from != view) {
            from->close();
            if (activeView() != view && mdiClient) {
                mdiClient->setActiveSubWindow(view);
            }
        }
    }
    Editor& editor = *view->editor();
    // To the end first, then back: the view scrolls back from the end, so
    // that the match shows near the top, as a lookup's does.
    if (view != from) {
        editor.gotoPos(editor.length());
        editor.gotoPos(start);
    }
    // Selects the match, makes its line visible even if it was folded, and scrolls the caret into
    // view.
    editor.setSel(start, end);
    editor.send(Sci::SCI_ENSUREVISIBLE, static_cast<unsigned long>(editor.lineFromPosition(start)));
    editor.send(Sci::SCI_SCROLLCARET);
    editor.chooseCaretX();
    view->setCaption("Found: <" + results->phrase() + "> in: " + file.path);
    editor.setFocus();
    if (frameWindow)
        frameWindow->setStatus("Match", std::to_string(place.match + 1) + " of " +
                                            std::to_string(file.matches.size()) + " in " +
                                            file.path);
}

void stepToMatch(bool back) {
    ResultsPanel* results = panel;
    // With no usable results, only the status bar says so.
    if (!results || results->running() || results->model().matchCount() == 0) {
        if (frameWindow)
            frameWindow->setStatus("Match", "No results of Find in Open Files");
        return;
    }
    ResultsModel& model = results->model();
    const int rows = model.rowCount();
    int row = results->list()->currentIndex().row();
    // The next row that holds a match, round the list.
    for (int step = 0; step < rows; ++step) {
        // Skips heading rows and wraps at either end. From no current row (-1), forward tries row
        // 0, a heading, then lands on row 1. Since matchCount is above 0, a match row is always
        // found within rows steps.
        row = back ? (row <= 0 ? rows - 1 : row - 1) : (row + 1) % rows;
        if (model.placeOf(row).match >= 0)
            break;
    }
    if (!results->isVisible())
        results->show();
    openResultRow(row);
}

// Esc, in order: cancel a running search; hide the panel when it holds the focus; close a view the
// list opened, returning focus to the list if the view really closed. False lets Esc act
// elsewhere.
bool escapeFromResults() {
    ResultsPanel* results = panel;
    if (!results)
        return false;
    if (results->running()) {
        results->cancel();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (results->isVisible() && focus && results->isAncestorOf(focus)) {
        results->hide();
        focusActiveEditor();
        return true;
    }
    ViewWindow* view = activeView();
    if (results->isVisible() && results->isOpenedHere(view)) {
        view->close();
        if (!view->isDetached())
            return true; // the user kept it
        results->list()->setFocus();
        return true;
    }
    return false;
}

// Works in two passes. The first counts matches in every document without changing anything, under
// a SearchOperation the user can stop. After a Yes, the second runs ReplaceAll on each planned
// view that is still open and writable, puts back its selection and scroll, and reports per file.
void replaceInOpenFiles() {
    if (searchState.findText[0] == '\0')
        return;
    const SearchPhrase phrase = currentPhrase();
    prepareReplacementText();
    if (phrase.text.empty())
        return;
    // Holds a QPointer because the question box runs events while it waits, so a view may close in
    // between.
    struct Planned {
        QPointer<ViewWindow> view;
        std::string path;
        std::size_t count;
    };
    std::vector<Planned> plan;
    std::size_t total = 0;
    {
        // Scoped, so the operation covers only the counting pass and ends before the question is
        // asked.
        SearchOperation operation;
        for (const QPointer<ViewWindow>& view : documentsInListOrder()) {
            std::size_t count = 0;
            // The callback only counts and returns true to go on. A false result means the walk
            // was stopped.
            const bool finished = forEachMatch(*view->editor(), phrase, [&](long, long) {
                ++count;
                return true;
            });
            if (!finished || operation.cancelled())
                return; // stopped by the user: nothing changes
            if (count == 0)
                continue;
            const std::string& path = view->record()->path;
            plan.push_back({view, path.empty() ? view->caption() : path, count});
            total += count;
        }
    }
    if (plan.empty()) {
        showWarning("No replacements because string '" + std::string(searchState.findText) +
                        "' was not present in the open files.",
                    frameOwner());
        return;
    }
    MessageBox ask;
    ask.text = "Replace " + countsText(total, plan.size()) + "?";
    ask.caption = "Replace in Open Files";
    ask.icon = BoxIcon::Question;
    ask.buttons = BoxButtons::YesNo;
    ask.owner = frameOwner();
    if (prompter().message(ask) != BoxAnswer::Yes)
        return;

    std::string report;
    int reported = 0;
    constexpr int kReportedFiles = 30;
    std::size_t replaced = 0;
    std::size_t changedFiles = 0;
    // ReplaceAll works on targetView, so each document becomes the target in turn and the previous
    // target is restored afterwards.
    ViewWindow* const keepTarget = targetView;
    for (const Planned& p : plan) {
        if (!p.view || p.view->isDetached()) {
            report += p.path + ": closed meanwhile, not changed\n";
            continue;
        }
        Editor& editor = *p.view->editor();
        // Read-only documents are reported and left unchanged.
        if (editor.send(Sci::SCI_GETREADONLY)) {
            report += p.path + ": read only, not changed\n";
            continue;
        }
        const long anchor = editor.send(Sci::SCI_GETANCHOR);
        const long caret = editor.currentPos();
        const long firstLine = editor.send(Sci::SCI_GETFIRSTVISIBLELINE);
        targetView = p.view;
        // The selection is cleared to position 0 before ReplaceAll. Anchor, caret and first
        // visible line are put back afterwards, clamped to the new length, since replacing may
        // shorten the text.
        editor.setSel(0, 0);
        const int count = ReplaceAll(false);
        targetView = keepTarget;
        const long length = editor.length();
        editor.setSel(std::min(anchor, length), std::min(caret, length));
        editor.send(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
        if (count > 0) {
            replaced += static_cast<std::size_t>(count);
            ++changedFiles;
        }
        // Only the first 30 files are named; the rest are counted into one closing line. A
        // negative count is shown as 0 replacements.
        if (++reported <= kReportedFiles)
            report += p.path + ": " +
                      plural(static_cast<std::size_t>(std::max(count, 0)), "replacement",
                             "replacements") +
                      "\n";
    }
    // Replacing changes the documents' change counts, so the existing results are rechecked and
    // those files turn stale.
    if (panel)
        for (int i = 0; i < static_cast<int>(panel->model().files().size()); ++i)
            panel->checkFile(i);
    if (reported > kReportedFiles)
        report += "... and " + plural(static_cast<std::size_t>(reported - kReportedFiles),
                                      "more file", "more files") + "\n";
    MessageBox done;
    // Example: 12 replacements in 2 files reads "Replaced 12 matches in 2 files. Nothing was
    // saved." followed by the per-file report.
    done.text = "Replaced " + countsText(replaced, changedFiles) + ". Nothing was saved.\n\n" +
                report;
    done.caption = "Replace in Open Files";
    done.icon = BoxIcon::Information;
    done.owner = frameOwner();
    prompter().message(done);
    if (frameWindow)
        frameWindow->setGlobalStatus("Replaced", countsText(replaced, changedFiles));
    focusActiveEditor();
}

} // namespace q32
