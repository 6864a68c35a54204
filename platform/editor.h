// One editing control: a typed face over the editing component's messages.
#pragma once

#include <QString>
#include <Qsci/qsciscintillabase.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAccessibleEvent;
class QWheelEvent;

namespace q32 {

// Message and constant numbers keep the editing component's published values;
// they are spelled out once, here, through the base class's enum.
class Editor : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit Editor(QWidget* parent = nullptr);
    ~Editor() override;

    // Raw message for the rare call that has no method below.
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return SendScintilla(message, wParam, lParam);
    }
    long sendPtr(unsigned int message, unsigned long wParam, const void* lParam) const {
        return SendScintilla(message, wParam, const_cast<void*>(lParam));
    }

    // Text
    long length() const { return send(SCI_GETLENGTH); }
    // The lexer's style at pos. The editor colours text as it is shown, so
    // the text up to pos is coloured first where it has not been yet.
    int colouredStyleAt(long pos) const;
    // The brace matching the one at pos (SCI_BRACEMATCH), or -1. The
    // component skips braces of another style than the one at pos, but takes
    // any brace past the coloured text: the text is coloured first as far as
    // the answer depends on it.
    long braceMatch(long pos) const;

    // Colouring in the background. A document is coloured as it is shown,
    // and further only where something needs it: a view far down its text,
    // styles read by a lookup or by pair matching. Editors always colour only
    // a bounded stretch as they scroll or paint, and the rest of what they
    // show in the component's own idle time (its idle styling to the visible
    // text), so that the first screen, typing and scrolling do not wait for
    // the whole document. colourInBackground has the document's colouring
    // go on from where it stopped to its end, a step of a few milliseconds at
    // a time while the program has nothing else to do. Nothing happens for a
    // document without a lexer.
    void colourInBackground();
    // Colours the document now up to pos, in steps of a few tens of
    // milliseconds through an editor of its own that is never shown (a view
    // colouring would be painted whole at each step). Between steps it asks
    // mayGoOn, with how far it has gone (0 to 1), and stops when told to:
    // then false. The styles are right as far as it went.
    bool colourUpTo(long pos, const std::function<bool(double)>& mayGoOn);
    // Whether the style at pos must wait for the background colouring: pos
    // lies past the coloured text, and the colouring goes on in the
    // background, or pos lies so far past it that colouring up to it now
    // would hold the window for long; then the background colouring starts.
    bool stylesWaitForBackground(long pos);
    // Where the lines this editor shows lie past the coloured text, colours
    // them now as the lexer takes them up from the styles before them (those
    // the text had before it changed), and leaves the text from where
    // colouring stopped as still to colour: the screen shows at once in
    // nearly its colours, and the colouring in order puts right what differs
    // as it passes. For the screen a change far above it leaves.
    void colourShownLinesAhead();
    // The document's lexer or its settings changed: the lines the views
    // coloured ahead are coloured again at their next paint.
    void forgetColouredAhead();
    // Where this editor shows lines far past the coloured text (a change at
    // the top of a large file left the rest to colour again, and the view
    // went to its end): the rest is coloured in the background and the lines
    // shown are coloured ahead, instead of all the text before them at once
    // as the component would as it paints.
    void colourBeforePaint();
    // Has the component colour only what it shows, in bounded steps.
    void colourOnlyWhatShows();
    // Where the first line this editor shows starts.
    long firstShownPosition() const;
    // Whether this editor's document still has colouring to do in the
    // background; and whether any document has.
    bool colouringInBackground() const;
    static bool anyColouringInBackground();
    // How many bytes the background colouring has coloured since the start,
    // over every document: what its steps did, told apart from what the
    // editors coloured as they painted or were asked.
    static long long bytesColouredInBackground();
    // How many times views coloured their lines ahead of the colouring in
    // order, since the start.
    static long long timesColouredAhead();
    std::string text() const;
    std::string textRange(long start, long end) const;
    // Appends the bytes of [start, end) to `out`, copied once, straight from
    // the document: for long texts, where filling a string first and copying
    // into it would pass over them twice.
    void appendTextRange(std::string& out, long start, long end) const;
    void addText(std::string_view bytes);
    // Puts a file's bytes into an empty document without keeping a copy in
    // the undo history (which would be emptied right after anyway).
    void loadText(std::string_view bytes);
    // Makes room for a text of `bytes` about to be put in, and for the edits
    // that follow: the component keeps its text and its styles in buffers
    // with a gap where edits go, and a buffer filled to the last byte grows,
    // copying itself whole, at the first insertion. The gap left is a small
    // part of the text, so the memory it takes stays small.
    void reserveForText(std::size_t bytes);
    // Moves the gap of the component's text and style buffers to the caret,
    // where the next edit most likely goes, when it is far from there: the
    // first edit after a jump (or after opening) would otherwise move the
    // buffers' contents across the distance, tens of megabytes in a large
    // file. An editor does it by itself once the event loop is idle after
    // its caret moved. The text, the styles and how far they are coloured,
    // the undo history and the save point stay as they were.
    void moveEditGapToCaret();
    // Whether the gap is far enough from the caret for moving it to pay.
    bool editGapFarFromCaret() const;
    // Appends bytes at the end of the document without moving the caret.
    void appendText(std::string_view bytes);
    void clearAll() { send(SCI_CLEARALL); }
    // Replaces this editor's document by a new empty one, made with the
    // component's document options (SC_DOCUMENTOPTION_...); the old one goes
    // when no other editor holds it. Returns the new document.
    void* useNewDocument(int options = SC_DOCUMENTOPTION_DEFAULT);
    int documentOptions() const { return static_cast<int>(send(SCI_GETDOCUMENTOPTIONS)); }
    // The line end Enter inserts: SC_EOL_CRLF, SC_EOL_CR or SC_EOL_LF.
    int eolMode() const { return static_cast<int>(send(SCI_GETEOLMODE)); }
    void setEolMode(int mode) { send(SCI_SETEOLMODE, static_cast<unsigned long>(mode)); }
    char charAt(long pos) const { return static_cast<char>(send(SCI_GETCHARAT, pos)); }
    // The document's bytes in one piece, valid until the next change to the
    // text (the component closes its gap to give them).
    const char* characterPointer() const {
        return reinterpret_cast<const char*>(send(SCI_GETCHARACTERPOINTER));
    }
    int codePage() const { return static_cast<int>(send(SCI_GETCODEPAGE)); }

    // Positions and lines
    long currentPos() const { return send(SCI_GETCURRENTPOS); }
    long anchor() const { return send(SCI_GETANCHOR); }
    void gotoPos(long pos) { send(SCI_GOTOPOS, pos); }
    // The caret's column becomes the one Up and Down keep: after a jump the
    // program made for the user (Go To, a find, a lookup), not the column
    // from before it.
    void chooseCaretX() { send(SCI_CHOOSECARETX); }
    // Before a popup (a list, a call tip) is shown at `secondary`, with the
    // caret at `primary`: scrolls both into view, the caret first, even in a
    // view a line high. False when the place is still on no screen (a view
    // too small or too far out to hold it), where the component would have
    // no screen to place the popup on: the caller leaves it unshown.
    bool revealForPopup(long secondary, long primary);
    void setSel(long anchor, long caret) { send(SCI_SETSEL, anchor, caret); }
    long selectionStart() const { return send(SCI_GETSELECTIONSTART); }
    long selectionEnd() const { return send(SCI_GETSELECTIONEND); }
    long lineFromPosition(long pos) const { return send(SCI_LINEFROMPOSITION, pos); }
    // The column of pos in characters, 1-based: one more than the characters
    // between its line's start and pos.
    long characterColumn(long pos) const {
        return send(SCI_COUNTCHARACTERS,
                    static_cast<unsigned long>(positionFromLine(lineFromPosition(pos))), pos) +
               1;
    }
    long positionFromLine(long line) const { return send(SCI_POSITIONFROMLINE, line); }
    long lineEndPosition(long line) const { return send(SCI_GETLINEENDPOSITION, line); }
    long lineCount() const { return send(SCI_GETLINECOUNT); }
    long firstVisibleLine() const { return send(SCI_GETFIRSTVISIBLELINE); }
    long textHeight(long line) const { return send(SCI_TEXTHEIGHT, line); }

    // Searching: SCI_FINDTEXT over [from, to] with SCFIND_ flags. The position
    // of the first match, or -1; `matchEnd`, when given, gets its end.
    long findText(int flags, long from, long to, const char* text, long* matchEnd = nullptr) const;

    // Held over a run of many changes made at once (a Replace All): the
    // scroll bars of every editor on this editor's document take the ranges
    // and places the component gives them without telling anyone, and each
    // bar whose range or place moved tells it once, when the holder goes.
    // The component sets its editors' scroll ranges anew at each change that
    // adds or takes out lines, and a scroll area answers each new range with
    // a layout of its bars queued for later: thousands of them, tens of
    // milliseconds before the next paint, after a dense Replace All.
    class ScrollBarsHeld {
    public:
        explicit ScrollBarsHeld(Editor& editor);
        ~ScrollBarsHeld();
        ScrollBarsHeld(const ScrollBarsHeld&) = delete;
        ScrollBarsHeld& operator=(const ScrollBarsHeld&) = delete;

    private:
        struct Held;
        std::vector<Held> bars_;
    };

    // Undo and save point
    void setSavePoint() { send(SCI_SETSAVEPOINT); }
    void emptyUndoBuffer() { send(SCI_EMPTYUNDOBUFFER); }
    bool isModified() const { return send(SCI_GETMODIFY) != 0; }
    bool canUndo() const { return send(SCI_CANUNDO) != 0; }
    bool canRedo() const { return send(SCI_CANREDO) != 0; }
    bool canPaste() const { return send(SCI_CANPASTE) != 0; }
    void undo() { send(SCI_UNDO); }
    void redo() { send(SCI_REDO); }
    void cut() { send(SCI_CUT); }
    void copy() { send(SCI_COPY); }
    void paste() { send(SCI_PASTE); }

    // Shared documents
    void* docPointer() const { return reinterpret_cast<void*>(send(SCI_GETDOCPOINTER)); }
    void setDocPointer(void* doc);

    // Options
    bool readOnly() const { return send(SCI_GETREADONLY) != 0; }
    void setReadOnly(bool on) { send(SCI_SETREADONLY, on ? 1 : 0); }
    int wrapMode() const { return static_cast<int>(send(SCI_GETWRAPMODE)); }
    void setWrapMode(int mode) { send(SCI_SETWRAPMODE, mode); }
    int tabWidth() const { return static_cast<int>(send(SCI_GETTABWIDTH)); }
    void setTabWidth(int columns) { send(SCI_SETTABWIDTH, columns); }
    int lexer() const { return static_cast<int>(send(SCI_GETLEXER)); }
    long textWidth(int style, const char* text) const {
        return SendScintilla(SCI_TEXTWIDTH, static_cast<uintptr_t>(style), text);
    }
    void setMarginWidth(int margin, long pixels) { send(SCI_SETMARGINWIDTHN, margin, pixels); }
    long marginWidth(int margin) const { return send(SCI_GETMARGINWIDTHN, margin); }

    // Modification events. The component's own accessibility hook counts
    // characters from the start of the document on every insertion and
    // deletion that passes the mask, which makes typing near the end of a
    // large file cost time in proportion to its size, so "inserted" and
    // "deleted" never pass it. While an assistive technology is active the
    // editor tells it of changes itself, from the "about to" events (see
    // editor_accessible.h); with none active the mask stays empty unless a
    // journal asks for them. Also keeps the character index (below) while an
    // assistive technology is active.
    void updateModificationMask();
    static void updateAllModificationMasks();
    // Whether an assistive technology listens, as the platform last said.
    static bool assistiveTechnologyActive();
    // Where the editors' accessibility events go: to the platform through
    // QAccessible::updateAccessibility unless replaced, as by a test that
    // listens where there is no platform bridge to tell (null restores it).
    static void setAccessibilityEventSink(void (*sink)(QAccessibleEvent*));

    // Character offsets, counted as the component's accessibility counts
    // them: code points in a UTF-8 document (each byte of a broken sequence
    // one), bytes in an 8-bit one. While an assistive technology is active
    // the component keeps a per-line character index for the document, and a
    // conversion costs a search among the lines and a count within one line;
    // otherwise it counts from the start of the document.
    long offsetFromPosition(long pos) const;
    // The position `offset` characters into the document; 0 for an offset
    // outside it, as the component answers.
    long positionFromOffset(long offset) const;
    // Whether conversions go through the character index.
    bool characterIndexReady() const;
    // Bytes of the document as text, and text as the document's bytes: UTF-8
    // or Latin-1 as the document's code page says.
    QString textFromBytes(const char* bytes, long count) const;
    QByteArray bytesFromText(const QString& text) const;
    // One editor per document reports its insertions and deletions as they
    // are about to happen (for the recovery journal; an insertion's bytes
    // are read once they are in place); the others stay quiet.
    void setReportingTextChanges(bool on);
    bool reportingTextChanges() const { return reportingTextChanges_; }
    // The same events for an editor that only counts its document's changes
    // (a view keeping its file's change count); independent of the above.
    void setCountingTextChanges(bool on);

    // The line-number margin as wide as the document's largest line number
    // in the line-number style, and never narrower than five digits. Cheap
    // when the number of digits is unchanged, unless `force` (after a style
    // change).
    void fitLineNumberMargin(bool force = false);

    // One step of the background colouring: about `bytes` from the start of
    // the line where colouring stopped, to a line's start. True when the
    // document is coloured to its end, or when colouring went no further
    // (no lexer colours it). A step is longer where the lexer would read
    // far back before it starts (see lexerLookBehind).
    bool colourStep(long bytes);
    // How far back before `pos` the component's C-family lexer reads styles
    // as it starts there, at most `limit`: it walks back over the comments
    // and blanks before its start to find the last code before them. In text
    // that is all comments (a file commented out line by line) the walk
    // reaches the document's start, so every call to the lexer costs in
    // proportion to where it starts. 0 for other lexers.
    long lexerLookBehind(long pos, long limit) const;

signals:
    // The wheel turned with Ctrl held: `steps` notches up (positive, towards
    // larger text) or down. The editor itself neither scrolls nor zooms for
    // it; whoever owns the zoom acts on it.
    void zoomWheeled(int steps);

protected:
    // Ctrl+wheel becomes zoomWheeled; the rest scrolls as usual.
    void wheelEvent(QWheelEvent* event) override;
    // A caret in full sight stays in sight when the text area shrinks: when
    // the horizontal scroll bar appears after a jump to longer lines, or a
    // panel opens below the view.
    void resizeEvent(QResizeEvent* event) override;
    // Before the component paints lines far past the coloured text, which
    // it would colour all the way to them first, the colouring goes to the
    // background (see colourBeforePaint).
    void paintEvent(QPaintEvent* event) override;

private:
    // The text area's height at the last resize.
    int shownHeight_ = 0;
    // What Ctrl+wheel turned short of a whole notch (fine-grained wheels
    // and touchpads send parts of one).
    int zoomWheelLeft_ = 0;
    // The lines the last paint coloured ahead, and a sum of their bytes:
    // colouring them asks the component to paint the view again, so the
    // next paint colours them again only if they or the text changed.
    struct ShownAhead {
        long from = -1, to = -1, length = -1;
        int lexer = -1;
        std::size_t sum = 0;
        bool operator==(const ShownAhead&) const = default;
    };
    ShownAhead shownAhead_;
    // The width of "_" and `digits` nines in the line-number style.
    long lineNumberWidth(int digits) const;
    // The offset of a line's first character, from the character index.
    long characterIndexAt(long line) const;
    // Takes or gives back this editor's share of the document's character
    // index (the component counts the holders of each document's index).
    void holdCharacterIndex(bool on);
    // What an assistive technology hears of a change about to happen, of the
    // change noted once it is made, and of a caret that has moved.
    void noteTextChange(long position, int type, long length);
    void tellTextChange();
    void tellCaretMove();

    // A change noted before it was made and not yet told: a removal, an
    // insertion, or a removal and an insertion at one place.
    struct PendingChange {
        long offset = 0;
        long position = 0;
        long inserts = 0; // bytes
        QString removed;
        bool removes = false;
    };

    int marginDigits_ = 0;
    bool reportingTextChanges_ = false;
    bool countingTextChanges_ = false;
    bool holdsCharacterIndex_ = false;
    long caretOffset_ = -1; // as last told, -1 before that
    PendingChange pending_;
    bool tellQueued_ = false;
};

// The character classes of the component, as the editor reports them.
enum CharClass : unsigned char { ClassSpace, ClassLineEnd, ClassWord, ClassPunctuation };
// The class of every byte value in `editor`.
void readCharClasses(const Editor& editor, unsigned char classes[256]);

} // namespace q32
