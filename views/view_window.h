// A view: an MDI child holding one editor on a file's shared document.
#pragma once

#include "platform/editor.h"
#include "views/document_record.h"
#include "views/frame_services.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRectF>

#include <optional>
#include <string>

namespace q32 {

class ViewWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    // Added to `area` when given, before the editor is made: the editor is
    // then made in its final place among the widgets, and the sub-window
    // sets itself up for the area once, instead of once alone and again as
    // the area takes it.
    explicit ViewWindow(QMdiArea* area = nullptr);
    ~ViewWindow() override;

    Editor* editor() const { return editor_; }
    DocumentRecord* record() const { return record_; }
    void setRecord(DocumentRecord* record) { record_ = record; }

    // The caption as bytes (a path, "[Untitled]" or a name the user gave).
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& bytes);
    // A view opened in a batch stays hidden until the batch has placed its
    // views at the area's final size, and shows no title until the batch has
    // also activated and laid them out: hidden, a view is placed without
    // being laid out, and a sub-window elides its title for every layout
    // step, and for the dozen title-bar regions it works out each time.
    void holdForBatch() { showHeld_ = titleHeld_ = true; }
    // Shows a view held hidden, without it activating itself.
    void showHeld();
    // Shows the caption held meanwhile.
    void showHeldTitle();
    // Shown, or held hidden to be shown as its batch ends.
    bool isShownOrHeld() const { return isVisible() || showHeld_; }

    // Called by the frame as the MDI area activates and deactivates views.
    void activated();
    void deactivated();

    // What the last language set-up gave this view (set by setupLanguage):
    // a set-up that would give the same again is skipped after a save.
    struct AppliedLanguage {
        void (*setup)() = nullptr;
        int monospaced = -1;
        int zoom = -1;
        bool operator==(const AppliedLanguage&) const = default;
    };
    AppliedLanguage& appliedLanguage() { return appliedLanguage_; }

    // What a lookup that opened this view found: the word, its mode, the
    // file the round of lookups began in, and which of its hits the view
    // shows. Pressing the key again on the same word in this view steps to
    // the next hit. The records are compared, never read.
    struct LookupStep {
        std::string word;
        int prototypeMode = -1; // -1: not opened by a lookup
        const DocumentRecord* startingFile = nullptr;
        const DocumentRecord* document = nullptr;
        long position = -1;
        int index = 0;
    };
    LookupStep& lookupStep() { return lookupStep_; }

    // True once the view has left the table and dropped its record.
    bool isDetached() const { return detached_; }

    // Places the view on a share of the MDI area (fractions of its width and
    // height) and keeps it there as the area changes size, until the view is
    // moved or sized some other way. In a batch it is placed as the batch ends.
    void setAreaShare(const QRectF& share);
    // Called as the area changes size. A view `covered` by the views above
    // it leaves its title bar as it was (its text fitted to the width, the
    // places of its buttons) until it is next painted: with hundreds of
    // files open, fitting every hidden title again was most of the cost of
    // a change of the area's size.
    void followArea(const QSize& area, bool covered = false);
    // Where followArea would put the view in an area of that size.
    QRect placeInArea(const QSize& area) const;
    // The smallest size of the view whose text area shows `columns` columns
    // and `lines` lines of its font (as it is now zoomed), beside its
    // margins, scroll bars, frame and title bar.
    QSize readableSize(int columns, int lines) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption as the title, unless it is held; a minimised view's is
    // its file's name only.
    void showTitle();
    bool confirmClose();
    void detach();
    void onSavePoint(bool reached);
    void onCharAdded(int ch);
    void onUpdateUi(int updated);
    // The caret's line and column in the status bar, when this view is the
    // active one.
    void showCaretPosition();

    std::optional<QRectF> share_;
    QRect shareGeometry_; // where the share last put the view
    Editor* editor_ = nullptr;
    DocumentRecord* record_ = nullptr;
    std::string caption_;
    bool detached_ = false;
    bool showHeld_ = false;  // see holdForBatch
    bool titleHeld_ = false; // see holdForBatch
    bool resizingCovered_ = false; // see followArea
    bool titleBarBehind_ = false;  // resized covered, not painted since
    AppliedLanguage appliedLanguage_;
    LookupStep lookupStep_;
};

// A new empty view in the MDI area, made active; null when none can be made.
// With a share of the area (see setAreaShare) it is placed there before it
// shows, unless it is to open below a line; the caller still gives it the
// share.
ViewWindow* createView(std::optional<QRectF> share = std::nullopt);

// Views opened together: the command line's files, the Open dialog's, a
// session's. While one of these lives, each new view becomes the active view
// at once, but the MDI area activates only the last of them, as the outermost
// batch ends. The area activates a view by deactivating every other one,
// laying out each one's title bar again: view by view, a batch of n views
// would cost n * n / 2 of those.
class ViewBatch {
public:
    ViewBatch();
    ~ViewBatch();
    ViewBatch(const ViewBatch&) = delete;
    ViewBatch& operator=(const ViewBatch&) = delete;

private:
    FrameServices* frame_;
};

// The part of an area of `area` that a share of it (fractions of its width
// and height) stands for.
QRect shareRect(const QRectF& share, const QSize& area);

// Where cascading puts window `index` of `count` in an area of `area`: each a
// title bar lower and further right than the one before, all of one large
// size, starting again at the top left when the next would leave the area.
QRect cascadedGeometry(const QWidget* window, const QSize& area, int index, int count);

// Brings the frame menu in step with the view.
void refreshMenuState(ViewWindow* view);

// Every live view showing `record`, in table order.
template <typename F> void forEachViewOf(const DocumentRecord* record, F&& visit) {
    for (ViewWindow* view : ViewTable)
        if (view && view->record() == record)
            visit(view);
}

} // namespace q32
