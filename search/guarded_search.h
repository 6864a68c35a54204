// The target search, kept answerable when a regular expression turns out to
// be costly.
//
// The editor's regular-expression engine backtracks: an expression with
// repeats (`.*x`) can cost the square of a line's length, or worse, at every
// line where it fails, and the engine cannot be interrupted once it runs.
// So a search with such an expression goes through the target a few lines at
// a time (lines are searched one by one by the engine anyway, so the result
// is the same), each step cheap enough by a worst-case estimate. From a line
// too long for that on, the search is made by a forked copy of the process,
// which reads the same document and can be stopped at once. When a search has
// taken more than a moment, a progress box with Cancel appears. Plain-text
// searches and expressions without repeats cost time in proportion to the
// text and go straight to the editor; a plain-text search with Match case
// going forward is a byte search over the editor's text, which finds what
// the editor's own search finds.
#pragma once

#include <string_view>

class QProgressDialog;

namespace q32 {

class Editor;

// The target: the range the target search and the replacing messages use.
void setTarget(Editor& editor, long start, long end);
long targetStart(const Editor& editor);
long targetEnd(const Editor& editor);

// The editor's own target search, with the editor's search flags; on a match
// the target becomes the match. What a refused expression leaves in the
// editor's engine is cleared (forgetRefusedBracket).
long searchTargetDirect(Editor& editor, std::string_view text);

// Searches the editor's target (forward, or backward when its start lies after
// its end) for text with the editor's search flags; returns the match start,
// or -1 when there is none or the user stopped the search. On a match the
// target is the match, and the tagged parts of a regular expression are those
// of this match, ready for a replacement.
long searchInTarget(Editor& editor, std::string_view text);

// True when the last searchInTarget, or the operation around it, was stopped
// by the user.
bool searchWasCancelled();

// One user operation made of several searches (Replace All, a find with its
// wrap-around): the progress box and Cancel cover all of them. Without one,
// each search is its own operation.
class SearchOperation {
public:
    SearchOperation();
    ~SearchOperation();
    SearchOperation(const SearchOperation&) = delete;
    SearchOperation& operator=(const SearchOperation&) = delete;
    bool cancelled() const;

private:
    bool owner_ = false;
};

// Between two steps of a search made outside the target search, within an
// operation: shows the progress box once the operation has run for a moment
// (`done`: how far it has gone, 0 to 1), lets it draw and answer. False once the
// user has stopped the operation.
bool searchMayGoOn(double done);

// Tuning, for tests and benchmarks: the worst-case work allowed for one step
// in the editor's own process (in units of one engine step, about 5 ns), and
// the time before the progress box appears.
struct SearchGuard {
    double stepBudget = 2e7;
    int progressDelayMs = 300;
};
SearchGuard& searchGuard();

// The progress box while it is shown (null otherwise): tests press its Cancel.
QProgressDialog* searchProgressDialog();

// The number of repeats (*, + and ?) in a regular expression, outside bracket
// expressions and escapes.
int repeatCount(std::string_view pattern);
// Whether the engine's worst case for a line of `length` bytes with
// `repeats` repeats fits one step of a guarded search: such a line may be
// searched without a way to stop it.
bool isCheapLine(long length, int repeats);
// The longest line that is cheap for `repeats` repeats.
long longestCheapLine(int repeats);
// Where the bracket expression opened at `open` in a regular expression
// ends (the index of its "]", or the pattern's size when unclosed): a "]"
// right after "[" or "[^" belongs to it.
std::size_t bracketExpressionEnd(std::string_view pattern, std::size_t open);

} // namespace q32
