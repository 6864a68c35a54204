#include "search/guarded_search.h"

#include "platform/editor.h"
#include "platform/regex_engine.h"
#include "search/phrase_scan.h"
#include "views/frame_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace q32 {
namespace {

struct OperationState {
    QElapsedTimer clock;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
};

OperationState* openOperation = nullptr;
bool lastCancelled = false;

// Lines stepped over at first, doubled after each step without a match.
constexpr long kFirstBatch = 64;
constexpr long kLargestBatch = 1L << 16;

// The engine's worst case for a line of `length` bytes with `repeats`
// repeats: each repeat may try every split of what is left.
double lineCost(long length, int repeats) {
    const int r = std::min(repeats, 4);
    double cost = 1;
    for (int k = 1; k <= r + 1; ++k)
        cost = cost * static_cast<double>(length) / k;
    return cost;
}

// Between two steps of a search: shows the progress box once the operation
// has run for a moment, lets it draw and answer, and says whether to go on.
bool keepGoing(OperationState& op, double done) {
    if (op.cancelled)
        return false;
    if (!op.dialog && op.clock.elapsed() >= searchGuard().progressDelayMs) {
        op.dialog = std::make_unique<QProgressDialog>(
            QStringLiteral("Searching..."), QStringLiteral("Cancel"), 0, 1000, frameOwner());
        op.dialog->setObjectName(QStringLiteral("searchProgress"));
        op.dialog->setWindowTitle(QStringLiteral("Quillet32"));
        op.dialog->setWindowModality(Qt::ApplicationModal);
        op.dialog->setMinimumDuration(0);
        op.dialog->setAutoReset(false);
        op.dialog->setAutoClose(false);
        op.dialog->show();
    }
    if (op.dialog) {
        op.dialog->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * 1000));
        QApplication::processEvents();
        if (op.dialog->wasCanceled())
            op.cancelled = true;
    }
    return !op.cancelled;
}

// The rest of a search from a costly line on, made by a forked copy of this
// process: it sees the document as it is now and is killed at once if the
// user cancels. The match is then searched again here within its own bounds,
// which is quick, so that the tagged parts a replacement uses are this
// process's.
long searchInChild(Editor& editor, std::string_view text, long start, long end, OperationState& op,
                   double done) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        setTarget(editor, start, end);
        long result[3] = {searchTargetDirect(editor, text), 0, 0};
        result[1] = targetStart(editor);
        result[2] = targetEnd(editor);
        const ssize_t written = write(fds[1], result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(fds[1]);
    long result[3] = {-1, 0, 0};
    std::size_t got = 0;
    while (got < sizeof result) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 20);
        if (ready > 0) {
            const ssize_t n =
                read(fds[0], reinterpret_cast<char*>(result) + got, sizeof result - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        } else if (ready < 0 && errno != EINTR) {
            break;
        }
        if (got < sizeof result && !keepGoing(op, done)) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (op.cancelled || got != sizeof result || result[0] < 0)
        return -1;
    setTarget(editor, result[1], result[2]);
    if (searchTargetDirect(editor, text) != result[1] || targetEnd(editor) != result[2])
        setTarget(editor, result[1], result[2]);
    return result[0];
}

double fraction(long done, long total) {
    return total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
}

// Through the target a few whole lines at a time, forward or backward, from
// the first line too costly for that on by a forked copy.
long searchInSteps(Editor& editor, std::string_view text, long start, long end, int repeats,
                   OperationState& op) {
    const bool forward = start <= end;
    const long direction = forward ? 1 : -1;
    const double budget = searchGuard().stepBudget;
    const long lastLine = editor.lineFromPosition(end);
    long line = editor.lineFromPosition(start);
    long from = start;
    long batch = kFirstBatch;
    // Where the search meets a line first and last: its start and end going
    // forward, the other way round going backward; the range's own ends on
    // its first and last line.
    auto lineEntry = [&](long l) {
        return forward ? editor.positionFromLine(l) : editor.lineEndPosition(l);
    };
    auto lineExit = [&](long l) {
        return l == lastLine ? end
               : forward     ? editor.lineEndPosition(l)
                             : editor.positionFromLine(l);
    };
    while ((lastLine - line) * direction >= 0) {
        const double done = fraction(std::abs(from - start), std::abs(end - start));
        if (!keepGoing(op, done))
            return -1;
        // Whole lines from `line`, as many as the budget and the batch allow.
        double cost = 0;
        long next = line;
        long stepEnd = from;
        while ((lastLine - next) * direction >= 0 && (next - line) * direction < batch) {
            const long exit = lineExit(next);
            const double c =
                lineCost(std::abs(exit - (next == line ? from : lineEntry(next))), repeats);
            if (next != line && cost + c > budget)
                break;
            cost += c;
            stepEnd = exit;
            next += direction;
            if (c > budget)
                break;
        }
        // A costly line: a forked copy searches the rest of the target.
        if (cost > budget)
            return searchInChild(editor, text, from, end, op, done);
        setTarget(editor, from, stepEnd);
        if (const long pos = searchTargetDirect(editor, text); pos >= 0)
            return pos;
        line = next;
        if ((lastLine - line) * direction >= 0)
            from = lineEntry(line);
        batch = std::min(batch * 2, kLargestBatch);
    }
    return -1;
}

// Plain text with Match case, forward: the editor's own search walks the
// text a character at a time comparing bytes, so it finds the first place
// from the start where the bytes are the same, if that place starts a
// character; it always does when the text does not begin with a byte that
// continues a UTF-8 character. A byte search finds the same place at memory
// speed.
bool isByteSearch(long flags, std::string_view text, long start, long end) {
    return flags == QsciScintillaBase::SCFIND_MATCHCASE && !text.empty() && start <= end &&
           (static_cast<unsigned char>(text.front()) & 0xC0) != 0x80;
}

long searchBytes(Editor& editor, std::string_view text, long start, long end) {
    const long length = editor.length();
    start = std::clamp(start, 0L, length);
    end = std::clamp(end, 0L, length);
    if (end - start < static_cast<long>(text.size()))
        return -1;
    // The range in one piece; the editor closes its gap only if it lies inside.
    const auto* range = reinterpret_cast<const char*>(editor.send(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    const void* hit =
        memmem(range, static_cast<std::size_t>(end - start), text.data(), text.size());
    if (!hit)
        return -1;
    const long pos = start + static_cast<long>(static_cast<const char*>(hit) - range);
    setTarget(editor, pos, pos + static_cast<long>(text.size()));
    return pos;
}

// Plain text without regard to case, forward, of ASCII: the editor's own
// search, found as CaseBlindFinder finds it.
long searchCaseBlind(Editor& editor, std::string_view text, long start, long end) {
    const long length = editor.length();
    start = std::clamp(start, 0L, length);
    end = std::clamp(end, 0L, length);
    const auto* range = reinterpret_cast<const char*>(editor.send(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    const CaseBlindFinder::Match m = CaseBlindFinder(editor, text, range, start, end).next(start);
    if (m.start < 0)
        return -1;
    setTarget(editor, m.start, m.end);
    return m.start;
}

} // namespace

void setTarget(Editor& editor, long start, long end) {
    editor.send(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    editor.send(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
}

long targetStart(const Editor& editor) {
    return editor.send(QsciScintillaBase::SCI_GETTARGETSTART);
}

long targetEnd(const Editor& editor) {
    return editor.send(QsciScintillaBase::SCI_GETTARGETEND);
}

long searchTargetDirect(Editor& editor, std::string_view text) {
    const long pos = editor.sendPtr(QsciScintillaBase::SCI_SEARCHINTARGET,
                                    static_cast<unsigned long>(text.size()), text.data());
    if (pos < 0)
        forgetRefusedBracket(editor,
                             static_cast<int>(editor.send(QsciScintillaBase::SCI_GETSEARCHFLAGS)),
                             text, pos);
    return pos;
}

SearchGuard& searchGuard() {
    static SearchGuard guard;
    return guard;
}

QProgressDialog* searchProgressDialog() {
    return openOperation ? openOperation->dialog.get() : nullptr;
}

bool searchWasCancelled() {
    return openOperation ? openOperation->cancelled : lastCancelled;
}

std::size_t bracketExpressionEnd(std::string_view pattern, std::size_t open) {
    std::size_t j = open + 1;
    if (j < pattern.size() && pattern[j] == '^')
        ++j;
    if (j < pattern.size() && pattern[j] == ']')
        ++j;
    while (j < pattern.size() && pattern[j] != ']')
        ++j;
    return j;
}

int repeatCount(std::string_view pattern) {
    int count = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i; // the escaped character is literal
        } else if (c == '[') {
            i = bracketExpressionEnd(pattern, i);
        } else if (c == '*' || c == '+' || c == '?') {
            ++count;
        }
    }
    return count;
}

bool searchMayGoOn(double done) {
    return !openOperation || keepGoing(*openOperation, done);
}

bool isCheapLine(long length, int repeats) {
    return repeats == 0 || lineCost(length, repeats) <= searchGuard().stepBudget;
}

long longestCheapLine(int repeats) {
    long cheap = 1L << 30;
    if (isCheapLine(cheap, repeats))
        return cheap;
    long low = 0; // cheap; `cheap` is not
    while (low + 1 < cheap) {
        const long mid = low + (cheap - low) / 2;
        if (isCheapLine(mid, repeats))
            low = mid;
        else
            cheap = mid;
    }
    return low;
}

SearchOperation::SearchOperation() {
    if (!openOperation) {
        openOperation = new OperationState;
        openOperation->clock.start();
        owner_ = true;
    }
}

SearchOperation::~SearchOperation() {
    if (!owner_)
        return;
    lastCancelled = openOperation->cancelled;
    delete openOperation;
    openOperation = nullptr;
}

bool SearchOperation::cancelled() const {
    return openOperation && openOperation->cancelled;
}

long searchInTarget(Editor& editor, std::string_view text) {
    SearchOperation operation;
    OperationState& op = *openOperation;
    if (op.cancelled)
        return -1;
    const long flags = editor.send(QsciScintillaBase::SCI_GETSEARCHFLAGS);
    if (isByteSearch(flags, text, targetStart(editor), targetEnd(editor)))
        return searchBytes(editor, text, targetStart(editor), targetEnd(editor));
    if (flags == 0 && isAsciiText(text) && targetStart(editor) <= targetEnd(editor))
        return searchCaseBlind(editor, text, targetStart(editor), targetEnd(editor));
    const int repeats = (flags & QsciScintillaBase::SCFIND_REGEXP) != 0 ? repeatCount(text) : 0;
    const long start = targetStart(editor);
    const long end = targetEnd(editor);
    if (repeats == 0 || lineCost(std::abs(end - start), repeats) <= searchGuard().stepBudget)
        return searchTargetDirect(editor, text);
    return searchInSteps(editor, text, start, end, repeats, op);
}

} // namespace q32
