#include "platform/editor.h"

#include "platform/editor_accessible.h"
#include "platform/regex_engine.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace q32 {
namespace {

std::vector<Editor*>& liveEditors() {
    static std::vector<Editor*> editors;
    return editors;
}

// Whether an assistive technology listens: as the platform says when first
// asked, then as it tells on every change.
enum class Listening { Unknown, No, Yes };
Listening& listening() {
    static Listening state = Listening::Unknown;
    return state;
}

bool activeFlag() {
    if (listening() == Listening::Unknown)
        listening() = QAccessible::isActive() ? Listening::Yes : Listening::No;
    return listening() == Listening::Yes;
}

class AccessibilityWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        listening() = active ? Listening::Yes : Listening::No;
        Editor::updateAllModificationMasks();
    }
};

void watchAccessibility() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        static AccessibilityWatch watch;
        QAccessible::installActivationObserver(&watch);
        // Asked before the component's factory whatever the order they were
        // installed in: the editor's class name is met before the
        // component's on the way up from the most derived class.
        QAccessible::installFactory(editorAccessibleInterface);
    }
}

// The documents whose colouring goes on in the background, one step per
// turn of the event loop (a timer of no delay fires whenever no other event
// waits), taking turns. A step is sized to take about kStepNanoseconds, from
// how long the last one took, so that a key or a scroll waits for little.
class BackgroundColouring {
public:
    static constexpr qint64 kStepNanoseconds = 8'000'000;

    void add(void* doc) {
        if (std::find(documents_.begin(), documents_.end(), doc) == documents_.end())
            documents_.push_back(doc);
        if (!timer_) {
            timer_ = new QTimer; // lives as long as the process
            timer_->setInterval(0);
            QObject::connect(timer_, &QTimer::timeout, [this] { step(); });
        }
        timer_->start();
    }

    bool colourUpTo(void* doc, long pos, const std::function<bool(double)>& mayGoOn) {
        bool goOn = true;
        for (;;) {
            long styled = colourerFor(doc)->send(QsciScintillaBase::SCI_GETENDSTYLED);
            if (styled > pos)
                break;
            if (!mayGoOn(static_cast<double>(styled) / static_cast<double>(pos + 1))) {
                goOn = false;
                break;
            }
            // Events came in meanwhile: the steps in the background may
            // have taken the colourer for another document, or gone on.
            Editor* colourer = colourerFor(doc);
            styled = colourer->send(QsciScintillaBase::SCI_GETENDSTYLED);
            if (styled > pos)
                break;
            if (countedStep(colourer, kUpToStepBytes))
                break;
        }
        if (colourer_ && colourer_->docPointer() == doc && !holds(doc))
            letGo();
        return goOn;
    }

    bool holds(void* doc) const {
        return std::find(documents_.begin(), documents_.end(), doc) != documents_.end();
    }
    bool empty() const { return documents_.empty(); }
    long long coloured() const { return coloured_; }

private:
    // Whether an editor other than the colourer's shows the document.
    bool shown(void* doc) const {
        return std::any_of(liveEditors().begin(), liveEditors().end(), [&](const Editor* editor) {
            return editor != colourer_ && editor->docPointer() == doc;
        });
    }

    // The editor the steps colour through: one of its own, never shown.
    // Colouring through an editor repaints it whole, which in a view on the
    // screen would cost a paint of the view at every step. It holds the
    // document only while it colours it.
    Editor* colourerFor(void* doc) {
        if (!colourer_)
            colourer_ = new Editor; // lives as long as the process
        if (colourer_->docPointer() != doc)
            colourer_->setDocPointer(doc);
        return colourer_;
    }

    // One step through the colourer, its bytes counted; true when done.
    bool countedStep(Editor* colourer, long bytes) {
        const long before = colourer->send(QsciScintillaBase::SCI_GETENDSTYLED);
        const bool done = colourer->colourStep(bytes);
        coloured_ += std::max(0L, colourer->send(QsciScintillaBase::SCI_GETENDSTYLED) - before);
        return done;
    }

    void letGo() {
        if (colourer_)
            colourer_->setDocPointer(nullptr);
    }

    void step() {
        while (!documents_.empty()) {
            void* doc = documents_.front();
            documents_.erase(documents_.begin());
            if (!shown(doc)) {
                // The document went with its last view: it goes now.
                if (colourer_ && colourer_->docPointer() == doc)
                    letGo();
                continue;
            }
            QElapsedTimer clock;
            clock.start();
            const bool done = countedStep(colourerFor(doc), stepBytes_);
            const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
            // Halved or doubled at most, so that one odd step (a long line, a
            // busy machine) does not swing the next far.
            const double scale = std::clamp(
                static_cast<double>(kStepNanoseconds) / static_cast<double>(took), 0.5, 2.0);
            stepBytes_ = std::clamp(static_cast<long>(static_cast<double>(stepBytes_) * scale),
                                    16L * 1024, 64L * 1024 * 1024);
            if (done)
                letGo();
            else
                documents_.push_back(doc);
            break;
        }
        if (documents_.empty()) {
            letGo();
            timer_->stop();
        }
    }

    // About 20 ms of the C lexer's work.
    static constexpr long kUpToStepBytes = 1L << 20;

    std::vector<void*> documents_;
    QTimer* timer_ = nullptr;
    Editor* colourer_ = nullptr;
    long stepBytes_ = 256 * 1024;
    long long coloured_ = 0;
};

// How far back the background colouring looks for the lexer's walk before
// a step: beyond this, the step is long enough for any walk to matter little.
constexpr long kLookBehindLimit = 16L * 1024 * 1024;

// How far past the coloured text a view's first line may lie before the
// colouring in between goes to the background instead of into the paint.
constexpr long kFarPastColoured = 256L * 1024;

// How many times views coloured their shown lines ahead (for the tests).
long long colouredAhead = 0;

// The editor whose caret moved last, to have its buffers' gap follow the
// caret once the event loop is idle.
class GapFollower {
public:
    void caretMoved(Editor* editor) {
        // Typing moves the caret along with the gap: most moves end here.
        if (!editor->editGapFarFromCaret())
            return;
        editor_ = editor;
        if (!timer_) {
            timer_ = new QTimer; // lives as long as the process
            timer_->setSingleShot(true);
            timer_->setInterval(0);
            QObject::connect(timer_, &QTimer::timeout, [this] {
                if (editor_)
                    editor_->moveEditGapToCaret();
            });
        }
        timer_->start();
    }

private:
    QPointer<Editor> editor_;
    QTimer* timer_ = nullptr;
};

GapFollower& gapFollower() {
    static auto* follower = new GapFollower; // lives as long as the process
    return *follower;
}

BackgroundColouring& backgroundColouring() {
    static auto* colouring = new BackgroundColouring; // lives as long as the process
    return *colouring;
}

// Watching from the start, so that a change told before the first editor is
// made is not missed.
[[maybe_unused]] const bool watching = (watchAccessibility(), true);

void (*eventSink)(QAccessibleEvent*) = QAccessible::updateAccessibility;

void tell(QAccessibleEvent* event) {
    eventSink(event);
}

} // namespace

Editor::Editor(QWidget* parent) : QsciScintillaBase(parent) {
    liveEditors().push_back(this);
    colourOnlyWhatShows();
    updateModificationMask();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                if (activeFlag())
                    noteTextChange(position, type, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_SELECTION)
            gapFollower().caretMoved(this);
        if (activeFlag()) {
            tellTextChange();
            tellCaretMove();
        }
    });
}

Editor::~Editor() {
    holdCharacterIndex(false); // the document may outlive this editor
    auto& editors = liveEditors();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

struct Editor::ScrollBarsHeld::Held {
    QPointer<QScrollBar> bar;
    bool wasBlocked;
    int minimum, maximum, value;
};

Editor::ScrollBarsHeld::ScrollBarsHeld(Editor& editor) {
    void* doc = editor.docPointer();
    for (Editor* sharing : liveEditors()) {
        if (sharing->docPointer() != doc)
            continue;
        for (QScrollBar* bar : {sharing->verticalScrollBar(), sharing->horizontalScrollBar()})
            if (bar)
                bars_.push_back(
                    {bar, bar->blockSignals(true), bar->minimum(), bar->maximum(), bar->value()});
    }
}

Editor::ScrollBarsHeld::~ScrollBarsHeld() {
    for (Held& held : bars_) {
        QScrollBar* bar = held.bar;
        if (!bar)
            continue;
        bar->blockSignals(held.wasBlocked);
        if (held.wasBlocked)
            continue;
        if (bar->minimum() != held.minimum || bar->maximum() != held.maximum)
            emit bar->rangeChanged(bar->minimum(), bar->maximum());
        if (bar->value() != held.value)
            emit bar->valueChanged(bar->value());
    }
}

bool Editor::assistiveTechnologyActive() {
    return activeFlag();
}

void Editor::setAccessibilityEventSink(void (*sink)(QAccessibleEvent*)) {
    eventSink = sink ? sink : QAccessible::updateAccessibility;
}

int Editor::colouredStyleAt(long pos) const {
    const long styled = send(SCI_GETENDSTYLED);
    if (pos >= styled) {
        // From the start of the line where colouring stopped, and at least
        // 64 KB or as much as is coloured already at a time, so that styles
        // asked in order cost one pass, even within one long line.
        const long from = positionFromLine(lineFromPosition(styled));
        const long to = std::min(length(), std::max(pos + 1, styled + std::max(65536L, styled)));
        send(SCI_COLOURISE, static_cast<unsigned long>(from), to);
    }
    return static_cast<int>(send(SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

long Editor::braceMatch(long pos) const {
    if (pos < 0 || pos >= length())
        return -1;
    colouredStyleAt(pos);
    const char brace = charAt(pos);
    const bool forward = brace == '(' || brace == '[' || brace == '{' || brace == '<';
    for (;;) {
        const long match = send(SCI_BRACEMATCH, static_cast<unsigned long>(pos));
        const long styled = send(SCI_GETENDSTYLED);
        // How far the component read: to the match, or to the end it walked
        // towards. Backwards it read only text before pos, coloured already.
        const long reached = match >= 0 ? match : (forward ? length() - 1 : 0);
        if (reached < styled || styled >= length())
            return match;
        colouredStyleAt(reached);
        // A document with no lexer of the component's own (plain text) is
        // never coloured: its styles are what they are, and the match stands.
        if (send(SCI_GETENDSTYLED) <= styled)
            return match;
    }
}

void Editor::colourInBackground() {
    if (lexer() == SCLEX_CONTAINER || send(SCI_GETENDSTYLED) >= length())
        return;
    backgroundColouring().add(docPointer());
}

bool Editor::colourUpTo(long pos, const std::function<bool(double)>& mayGoOn) {
    if (lexer() == SCLEX_CONTAINER || pos < send(SCI_GETENDSTYLED))
        return true;
    return backgroundColouring().colourUpTo(docPointer(), std::min(pos, length() - 1), mayGoOn);
}

bool Editor::stylesWaitForBackground(long pos) {
    const long styled = send(SCI_GETENDSTYLED);
    if (pos < styled || lexer() == SCLEX_CONTAINER)
        return false;
    if (!colouringInBackground() && pos - styled < kFarPastColoured)
        return false;
    colourInBackground();
    return colouringInBackground();
}

void Editor::forgetColouredAhead() {
    for (Editor* editor : liveEditors())
        if (editor->docPointer() == docPointer())
            editor->shownAhead_ = {};
}

void Editor::colourShownLinesAhead() {
    if (lexer() == SCLEX_CONTAINER)
        return;
    const long styled = send(SCI_GETENDSTYLED);
    const long top = firstVisibleLine();
    const long from = firstShownPosition();
    if (from <= styled)
        return; // a paint colours them in order
    const long below =
        send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top + send(SCI_LINESONSCREEN) + 1));
    const long to = below + 1 < lineCount() ? positionFromLine(below + 1) : length();
    // The component paints the view again after it colours: a paint that
    // coloured ahead would ask for the next, over and over until the
    // colouring in order reached the view, each colouring the same lines.
    const ShownAhead shown{from, to, length(), lexer(),
                           std::hash<std::string>{}(textRange(from, to))};
    if (shown == shownAhead_)
        return;
    shownAhead_ = shown;
    ++colouredAhead;
    send(SCI_COLOURISE, static_cast<unsigned long>(from), to);
    send(SCI_STARTSTYLING, static_cast<unsigned long>(styled), 0);
}

void Editor::colourOnlyWhatShows() {
    // The component colours, as it scrolls or paints, only a few
    // milliseconds' worth of lines and the rest of the screen in its idle
    // time; otherwise a jump or a paint far past the coloured text would
    // colour all the text before it at once.
    send(SCI_SETIDLESTYLING, SC_IDLESTYLING_TOVISIBLE);
}

long Editor::firstShownPosition() const {
    return positionFromLine(
        send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisibleLine())));
}

void Editor::colourBeforePaint() {
    if (lexer() == SCLEX_CONTAINER ||
        firstShownPosition() - send(SCI_GETENDSTYLED) < kFarPastColoured)
        return;
    colourInBackground();
    colourShownLinesAhead();
}

void Editor::paintEvent(QPaintEvent* event) {
    colourBeforePaint();
    QsciScintillaBase::paintEvent(event);
}

bool Editor::colouringInBackground() const {
    return backgroundColouring().holds(docPointer());
}

bool Editor::anyColouringInBackground() {
    return !backgroundColouring().empty();
}

long long Editor::timesColouredAhead() {
    return colouredAhead;
}

long long Editor::bytesColouredInBackground() {
    return backgroundColouring().coloured();
}

long Editor::lexerLookBehind(long pos, long limit) const {
    if (lexer() != SCLEX_CPP || pos <= 0)
        return 0;
    // The lexer's blanks and comments, whether or not in an inactive
    // preprocessor branch (0x40): default, comment, line comment, doc
    // comment, line doc comment, doc comment keyword and its error.
    const auto blankOrComment = [](unsigned char style) {
        const unsigned char active = style & 0x3F;
        return active <= 3 || active == 15 || active == 17 || active == 18;
    };
    // Read back in growing pieces: the walk is most often a few bytes.
    long chunk = 1024;
    std::string cells;
    long at = pos;
    while (at > 0 && pos - at < limit) {
        const long from = std::max(0L, at - chunk);
        chunk = std::min(2 * chunk, 64L * 1024);
        struct {
            long cpMin, cpMax;
            char* text;
        } range{from, at, nullptr};
        cells.assign(static_cast<size_t>(2 * (at - from) + 2), '\0');
        range.text = cells.data();
        sendPtr(SCI_GETSTYLEDTEXT, 0, &range);
        for (long i = at - from - 1; i >= 0; --i)
            if (!blankOrComment(static_cast<unsigned char>(cells[static_cast<size_t>(2 * i + 1)])))
                return pos - (from + i) - 1;
        at = from;
    }
    return std::min(pos - at, limit);
}

bool Editor::colourStep(long bytes) {
    const long end = length();
    const long styled = send(SCI_GETENDSTYLED);
    if (styled >= end)
        return true;
    // From a line's start to a line's start, as the component colours as it
    // paints: the lexers take up their state at a line's start.
    const long from = positionFromLine(lineFromPosition(styled));
    // Each call pays for the lexer's walk back before its start: steps at
    // least four times that long keep the walks a small part of the work,
    // and a document all in comments takes a few steps of growing length
    // instead of a number in proportion to its length, each walking back
    // to its start.
    bytes = std::max(bytes, 4 * lexerLookBehind(from, kLookBehindLimit));
    long to = end;
    if (end - from > bytes) {
        const long nextLine = lineFromPosition(from + bytes) + 1;
        if (nextLine < lineCount())
            to = positionFromLine(nextLine);
    }
    send(SCI_COLOURISE, static_cast<unsigned long>(from), to);
    const long now = send(SCI_GETENDSTYLED);
    return now >= end || now <= styled;
}

bool Editor::revealForPopup(long secondary, long primary) {
    send(SCI_SCROLLRANGE, static_cast<unsigned long>(secondary), primary);
    // The component leaves a view of a line or less where it was.
    const long line =
        send(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lineFromPosition(primary)));
    const long shown = std::max(1L, send(SCI_LINESONSCREEN));
    if (line < firstVisibleLine() || line >= firstVisibleLine() + shown)
        send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
    const QRect area = viewport()->rect();
    const auto xOf = [&](long pos) { return send(SCI_POINTXFROMPOSITION, 0, pos); };
    if (xOf(primary) < 0 || xOf(primary) >= area.width()) {
        const long offset = send(SCI_GETXOFFSET) + xOf(primary) - area.width() / 2;
        send(SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0L, offset)));
    }
    for (long pos : {secondary, primary}) {
        const QPoint at(static_cast<int>(xOf(pos)),
                        static_cast<int>(send(SCI_POINTYFROMPOSITION, 0, pos)));
        const QPoint below = at + QPoint(0, static_cast<int>(textHeight(lineFromPosition(pos))));
        if (!QGuiApplication::screenAt(viewport()->mapToGlobal(at)) ||
            !QGuiApplication::screenAt(viewport()->mapToGlobal(below)))
            return false;
    }
    return true;
}

std::string Editor::text() const {
    const long n = length();
    std::string bytes(static_cast<size_t>(n) + 1, '\0');
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(n + 1), bytes.data());
    bytes.resize(static_cast<size_t>(n));
    return bytes;
}

std::string Editor::textRange(long start, long end) const {
    start = std::max(0L, start);
    end = std::min(end, length());
    if (end <= start)
        return {};
    std::string bytes(static_cast<size_t>(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.resize(static_cast<size_t>(end - start));
    return bytes;
}

void Editor::appendTextRange(std::string& out, long start, long end) const {
    start = std::max(0L, start);
    end = std::min(end, length());
    if (end <= start)
        return;
    // Contiguous bytes: the buffers' gap moves out of the range if it lies
    // inside, which a range just inserted before the gap never needs.
    const auto* bytes = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (bytes)
        out.append(bytes, static_cast<size_t>(end - start));
}

long Editor::findText(int flags, long from, long to, const char* text, long* matchEnd) const {
    // The component's Sci_TextToFind: the range, the text, the range found.
    struct {
        long cpMin, cpMax;
        const char* text;
        long foundMin, foundMax;
    } find{from, to, text, 0, 0};
    const long pos = SendScintilla(SCI_FINDTEXT, static_cast<unsigned long>(flags), &find);
    forgetRefusedBracket(*this, flags, text, pos);
    if (matchEnd)
        *matchEnd = pos >= 0 ? find.foundMax : -1;
    return pos;
}

void Editor::addText(std::string_view bytes) {
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                  const_cast<char*>(bytes.data()));
}

void Editor::appendText(std::string_view bytes) {
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                  const_cast<char*>(bytes.data()));
}

void* Editor::useNewDocument(int options) {
    void* doc = reinterpret_cast<void*>(send(SCI_CREATEDOCUMENT, 0, options));
    if (!doc)
        return docPointer();
    setDocPointer(doc);
    sendPtr(SCI_RELEASEDOCUMENT, 0, doc); // the editor holds it now
    return doc;
}

void Editor::loadText(std::string_view bytes) {
    const bool collecting = send(SCI_GETUNDOCOLLECTION) != 0;
    send(SCI_SETUNDOCOLLECTION, 0);
    reserveForText(bytes.size());
    addText(bytes);
    send(SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
}

bool Editor::editGapFarFromCaret() const {
    // Closer than this, moving the gap at the next edit costs little.
    constexpr long kWorthMoving = 512 * 1024;
    return std::abs(send(SCI_GETGAPPOSITION) - currentPos()) >= kWorthMoving;
}

void Editor::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QsciScintillaBase::wheelEvent(event);
        return;
    }
    // Without this the scroll bar would take Ctrl+wheel as a page a notch.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // A turn the other way starts afresh.
    if ((delta > 0) != (zoomWheelLeft_ > 0))
        zoomWheelLeft_ = 0;
    zoomWheelLeft_ += delta;
    constexpr int kNotch = 120; // QWheelEvent's eighths of a degree in one notch
    const int steps = zoomWheelLeft_ / kNotch;
    zoomWheelLeft_ -= steps * kNotch;
    if (steps != 0)
        emit zoomWheeled(steps);
}

void Editor::resizeEvent(QResizeEvent* event) {
    // Called for the frame and for its text area; the component reads the
    // text area's size as it is now, so the rows shown before come from the
    // height seen last time.
    const int heightBefore = shownHeight_;
    shownHeight_ = viewport()->height();
    QsciScintillaBase::resizeEvent(event);
    const long lineHeight = send(SCI_TEXTHEIGHT, 0);
    if (heightBefore <= shownHeight_ || lineHeight <= 0)
        return;
    const long rowsBefore = heightBefore / lineHeight;
    const long rowsAfter = send(SCI_LINESONSCREEN);
    const long first = send(SCI_GETFIRSTVISIBLELINE);
    const long caretRow = send(SCI_VISIBLEFROMDOCLINE, send(SCI_LINEFROMPOSITION, currentPos()));
    if (caretRow >= first && caretRow < first + rowsBefore && caretRow >= first + rowsAfter)
        send(SCI_SCROLLCARET);
}

void Editor::moveEditGapToCaret() {
    const long caret = currentPos();
    if (!editGapFarFromCaret() || readOnly())
        return;
    // An assistive technology would hear of the insertion and the deletion.
    if (assistiveTechnologyActive())
        return;
    // The component moves both buffers' gaps to where it inserts. A byte put
    // in and taken out again at once, outside the undo history, leaves the
    // text and the styles byte for byte as they were; only the colouring's
    // end is put back where it was. No editor of the document reports the
    // two changes: to whoever counts or keeps changes, nothing happened.
    void* doc = docPointer();
    std::vector<Editor*> sharing;
    for (Editor* editor : liveEditors())
        if (editor->docPointer() == doc) {
            editor->send(SCI_SETMODEVENTMASK, 0);
            sharing.push_back(editor);
        }
    const long styled = send(SCI_GETENDSTYLED);
    const bool collecting = send(SCI_GETUNDOCOLLECTION) != 0;
    send(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(caret), " ");
    send(SCI_DELETERANGE, static_cast<unsigned long>(caret), 1);
    send(SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    send(SCI_STARTSTYLING, static_cast<unsigned long>(styled), 0);
    for (Editor* editor : sharing)
        editor->updateModificationMask();
}

void Editor::reserveForText(std::size_t bytes) {
    // One byte for the terminator the component keeps, and a gap of 1/128
    // of the text, between 4 KB and 1 MB: typing fills it only after much
    // work, and the buffers then grow by the component's own measure.
    const std::size_t gap = std::clamp<std::size_t>(bytes / 128, 4096, 1u << 20);
    send(SCI_ALLOCATE, static_cast<unsigned long>(bytes + 1 + gap));
}

void Editor::setDocPointer(void* doc) {
    // What is still to be told is read from the old document, and the old
    // document's share of its index is given back.
    tellTextChange();
    holdCharacterIndex(false);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, doc);
    // Idle styling belongs to the editor, not to the document.
    colourOnlyWhatShows();
    // The document change resets the mask to the component's default.
    updateModificationMask();
}

void Editor::updateModificationMask() {
    // The mask is tested against the whole modification type, so leaving
    // out the insert and delete bits is not enough: a change also carries
    // "performed by the user/undo/redo" bits. Only the "about to" events
    // pass: nothing in the program listens to others, and the "inserted"
    // and "deleted" ones run the component's costly accessibility hook.
    const bool active = activeFlag();
    holdCharacterIndex(active);
    if (!active) {
        caretOffset_ = -1;
        pending_ = {};
    }
    const unsigned long mask = active || reportingTextChanges_ || countingTextChanges_
                                   ? SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE
                                   : 0;
    send(SCI_SETMODEVENTMASK, mask);
}

void Editor::holdCharacterIndex(bool on) {
    if (on == holdsCharacterIndex_)
        return;
    if (on) {
        // The component builds the index of UTF-8 documents only (and would
        // still count a release of one it never built).
        if (codePage() != SC_CP_UTF8)
            return;
        send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
    } else {
        send(SCI_RELEASELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
    }
    holdsCharacterIndex_ = on;
}

bool Editor::characterIndexReady() const {
    return codePage() == SC_CP_UTF8 &&
           (send(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF32) != 0;
}

namespace {
// A line this long is counted from whichever end is nearer.
constexpr long kLongLine = 4096;
} // namespace

long Editor::characterIndexAt(long line) const {
    return send(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                SC_LINECHARACTERINDEX_UTF32);
}

long Editor::offsetFromPosition(long pos) const {
    const int page = codePage();
    if (page == 0)
        return std::clamp(pos, 0L, length()); // a byte is a character
    if (page != SC_CP_UTF8 || !characterIndexReady())
        return send(SCI_COUNTCHARACTERS, 0, pos);
    const long line = lineFromPosition(pos);
    const long start = positionFromLine(line);
    const long next = positionFromLine(line + 1);
    // Back from the next line's start only from a character's first byte:
    // the component counts a position within a character as its start.
    const auto up = [](long p) { return static_cast<unsigned long>(p); };
    const auto atCharacterStart = [&] {
        return pos == next || send(SCI_POSITIONBEFORE, up(send(SCI_POSITIONAFTER, up(pos)))) == pos;
    };
    if (next - start > kLongLine && next - pos < pos - start && atCharacterStart())
        return characterIndexAt(line + 1) - send(SCI_COUNTCHARACTERS, up(pos), next);
    return characterIndexAt(line) + send(SCI_COUNTCHARACTERS, up(start), pos);
}

long Editor::positionFromOffset(long offset) const {
    // In an 8-bit document the component answers this without counting.
    if (codePage() != SC_CP_UTF8 || !characterIndexReady())
        return send(SCI_POSITIONRELATIVE, 0, offset);
    const long line = send(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                           SC_LINECHARACTERINDEX_UTF32);
    const long first = characterIndexAt(line);
    const long last = characterIndexAt(line + 1);
    const long start = positionFromLine(line);
    const long next = positionFromLine(line + 1);
    if (next - start > kLongLine && last - offset < offset - first)
        return send(SCI_POSITIONRELATIVE, static_cast<unsigned long>(next), offset - last);
    return send(SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), offset - first);
}

void Editor::noteTextChange(long position, int type, long length) {
    // Only the "about to" events come (the component's accessibility hook
    // runs on the others), and an insertion's bytes are not given with them:
    // a change is noted as it is about to happen, with the offset it starts
    // at (which it does not move) and the text it removes, and told once it
    // is made: at the next change, at the next update of the screen, or
    // when control returns to the event loop, whichever comes first.
    if (length <= 0)
        return;
    if (type & SC_MOD_BEFOREINSERT) {
        if (pending_.removes && !pending_.inserts && pending_.position == position) {
            pending_.inserts = length; // a replacement: told as one update
        } else {
            tellTextChange();
            pending_ = {offsetFromPosition(position), position, length, {}, false};
        }
    } else if (type & SC_MOD_BEFOREDELETE) {
        tellTextChange();
        const std::string bytes = textRange(position, position + length);
        pending_ = {offsetFromPosition(position), position, 0,
                    textFromBytes(bytes.data(), static_cast<long>(bytes.size())), true};
    } else {
        return;
    }
    if (!tellQueued_) {
        tellQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                tellQueued_ = false;
                tellTextChange();
            },
            Qt::QueuedConnection);
    }
}

void Editor::tellTextChange() {
    if (!pending_.removes && pending_.inserts == 0)
        return;
    const PendingChange change = std::move(pending_);
    pending_ = {};
    QString inserted;
    if (change.inserts > 0) {
        const std::string bytes = textRange(change.position, change.position + change.inserts);
        inserted = textFromBytes(bytes.data(), static_cast<long>(bytes.size()));
    }
    const int offset = static_cast<int>(change.offset);
    if (change.removes && change.inserts > 0) {
        QAccessibleTextUpdateEvent event(this, offset, change.removed, inserted);
        tell(&event);
    } else if (change.removes) {
        QAccessibleTextRemoveEvent event(this, offset, change.removed);
        tell(&event);
    } else {
        QAccessibleTextInsertEvent event(this, offset, inserted);
        tell(&event);
    }
}

void Editor::tellCaretMove() {
    const long offset = offsetFromPosition(currentPos());
    if (offset == caretOffset_)
        return;
    caretOffset_ = offset;
    QAccessibleTextCursorEvent event(this, static_cast<int>(offset));
    tell(&event);
}

QString Editor::textFromBytes(const char* bytes, long count) const {
    if (!bytes || count <= 0)
        return {};
    return codePage() == SC_CP_UTF8 ? QString::fromUtf8(bytes, count)
                                    : QString::fromLatin1(bytes, count);
}

QByteArray Editor::bytesFromText(const QString& text) const {
    return codePage() == SC_CP_UTF8 ? text.toUtf8() : text.toLatin1();
}

void Editor::setReportingTextChanges(bool on) {
    reportingTextChanges_ = on;
    updateModificationMask();
}

void Editor::setCountingTextChanges(bool on) {
    countingTextChanges_ = on;
    updateModificationMask();
}

void Editor::fitLineNumberMargin(bool force) {
    int digits = 5;
    for (long n = lineCount(); n >= 100000; n /= 10)
        ++digits;
    if (!force && digits == marginDigits_)
        return;
    marginDigits_ = digits;
    setMarginWidth(0, lineNumberWidth(digits));
}

long Editor::lineNumberWidth(int digits) const {
    // Measuring makes the component realise the font of every style changed
    // since, and set up a drawing surface; most editors share a few fonts, so
    // each width is measured once per font, size, weight, slant, zoom, screen
    // resolution and number of digits.
    const long nameLength = send(SCI_STYLEGETFONT, STYLE_LINENUMBER, 0);
    std::string key(static_cast<size_t>(std::max(0L, nameLength)) + 1, '\0');
    sendPtr(SCI_STYLEGETFONT, STYLE_LINENUMBER, key.data());
    key.resize(key.size() - 1);
    for (long part :
         {send(SCI_STYLEGETSIZEFRACTIONAL, STYLE_LINENUMBER),
          send(SCI_STYLEGETWEIGHT, STYLE_LINENUMBER), send(SCI_STYLEGETITALIC, STYLE_LINENUMBER),
          send(SCI_STYLEGETCHARACTERSET, STYLE_LINENUMBER), send(SCI_GETZOOM),
          static_cast<long>(logicalDpiY()), static_cast<long>(devicePixelRatioF() * 100),
          static_cast<long>(digits)})
        key += '/' + std::to_string(part);
    static std::unordered_map<std::string, long> widths;
    if (auto known = widths.find(key); known != widths.end())
        return known->second;
    const std::string widest = "_" + std::string(static_cast<size_t>(digits), '9');
    const long width = textWidth(STYLE_LINENUMBER, widest.c_str());
    widths.emplace(std::move(key), width);
    return width;
}

void Editor::updateAllModificationMasks() {
    for (Editor* editor : liveEditors())
        editor->updateModificationMask();
}

void readCharClasses(const Editor& editor, unsigned char classes[256]) {
    // Bytes the component lists in none of the three sets are line ends.
    std::fill(classes, classes + 256, static_cast<unsigned char>(ClassLineEnd));
    const auto fill = [&](unsigned message, CharClass cls) {
        const long count = editor.send(message, 0, 0);
        std::string chars(static_cast<size_t>(std::max(0L, count)) + 1, '\0');
        editor.sendPtr(message, 0, chars.data());
        for (long i = 0; i < count; ++i)
            classes[static_cast<unsigned char>(chars[static_cast<size_t>(i)])] = cls;
    };
    fill(QsciScintillaBase::SCI_GETWORDCHARS, ClassWord);
    fill(QsciScintillaBase::SCI_GETWHITESPACECHARS, ClassSpace);
    fill(QsciScintillaBase::SCI_GETPUNCTUATIONCHARS, ClassPunctuation);
}

} // namespace q32
