// Recovery journals: the format read back from any cut and refused when
// damaged; journals kept while a document has unsaved changes and gone
// when it has none; unsaved work offered back after an editor died.
#include "file_helpers.h"
#include "frame_fixture.h"

#include "app/window_list.h"
#include "files/journal_recovery.h"
#include "files/recovery_journal.h"
#include "files/recovery_keeper.h"
#include "platform/user_settings.h"
#include "search/replace.h"
#include "search/search_state.h"
#include "views/commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QToolButton>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32::test {
namespace {

// ---- the format ----------------------------------------------------------

struct Step {
    bool insert;
    std::uint64_t at;
    std::string bytes; // inserted
    std::uint64_t length = 0;
};

std::string applied(std::string text, const Step& s) {
    if (s.insert)
        text.insert(static_cast<std::size_t>(s.at), s.bytes);
    else
        text.erase(static_cast<std::size_t>(s.at), static_cast<std::size_t>(s.length));
    return text;
}

TEST(JournalFormat, EveryCutGivesAnEarlierStateAndDamageIsRefused) {
    const std::string base = std::string("int main(void)\n{\n\treturn 0;\n}\n") + '\0' + "tail";
    JournalHeader header;
    header.kind = JournalKind::EditsOfSavedFile;
    header.path = "/src/main.c";
    header.baseLength = base.size();
    header.baseChecksum = checksum64(base);
    const std::vector<Step> steps = {
        {true, 0, "/* é */\n"}, {false, 3, "", 2}, {true, 10, std::string("a\0b", 3)},
        {false, 0, "", 1},      {true, 5, ""},     {true, 40, "\r\n\xff"}};
    std::string journal = journalHeaderRecord(header);
    std::vector<std::size_t> ends = {journal.size()};
    std::vector<std::string> states = {base};
    for (const Step& s : steps) {
        journal += s.insert ? journalInsertRecord(s.at, s.bytes) : journalDeleteRecord(s.at, s.length);
        ends.push_back(journal.size());
        states.push_back(applied(states.back(), s));
    }
    // Whole, then cut at every byte: the state of the last whole record.
    for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
        std::string error;
        const auto content = parseJournal(std::string_view(journal).substr(0, cut), error);
        if (cut < ends[0]) {
            EXPECT_FALSE(content) << "cut " << cut << " is before the header ends";
            continue;
        }
        ASSERT_TRUE(content) << cut << ": " << error;
        const std::size_t whole = static_cast<std::size_t>(
            std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin() - 1);
        const auto text = rebuildText(*content, base, error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, states[whole]) << "cut " << cut;
        EXPECT_EQ(content->cut, cut != ends[whole]);
    }
    // A flipped byte in a record with more after it: refused. In the last
    // record: taken as a cut.
    struct Case {
        std::size_t at;
        bool refused;
    };
    for (const Case c : {Case{ends[1] + 12, true}, Case{ends[3] - 3, true}, Case{ends[6] - 2, false},
                         Case{5, true}}) {
        std::string spoilt = journal;
        spoilt[c.at] ^= 0x20;
        std::string error;
        const auto content = parseJournal(spoilt, error);
        EXPECT_EQ(!content, c.refused) << "byte " << c.at << " " << error;
    }
    // The base must be the one the edits were made to.
    std::string error;
    const auto content = parseJournal(journal, error);
    ASSERT_TRUE(content);
    EXPECT_FALSE(rebuildText(*content, base + "x", error));
    std::string changed = base;
    changed[0] = 'I';
    EXPECT_FALSE(rebuildText(*content, changed, error));
    EXPECT_EQ(error, "the file is no longer what the changes were made to");
}

TEST(JournalFormat, HostileRecordsAreRefusedWithoutHarm) {
    JournalHeader header;
    header.path = "/x";
    const std::string good = journalHeaderRecord(header) + journalSnapshotRecord("abc");
    const std::string edit = journalDeleteRecord(2, 5); // past the end of "abc"
    std::string error;
    const auto content = parseJournal(good + edit, error);
    ASSERT_TRUE(content) << error;
    EXPECT_FALSE(rebuildText(*content, "", error));
    EXPECT_EQ(error, "an edit falls outside the text");
    // A length field near 2^64, an unknown type, a relative path, no magic.
    std::string huge = good + "I" + std::string(8, '\xff');
    EXPECT_TRUE(parseJournal(huge, error)) << "runs past the end: a cut";
    EXPECT_FALSE(parseJournal(good + journalHeaderRecord(header).substr(kJournalMagic.size()), error));
    JournalHeader relative;
    relative.path = "etc/passwd";
    EXPECT_FALSE(parseJournal(journalHeaderRecord(relative), error));
    EXPECT_FALSE(parseJournal("QUILLET32 RECOVERY JOURNAL 2\n", error));
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string noise = good;
        for (int k = 0; k < 3; ++k)
            noise[random() % noise.size()] = static_cast<char>(random());
        if (const auto c = parseJournal(noise, error))
            (void)rebuildText(*c, "", error); // no crash, whatever it says
    }
}

// The checksum of a saved text is the same however the text is cut into
// pieces, and tells apart texts that differ in one byte, its place or the
// length.
TEST(JournalFormat, TheSavedTextsChecksumIsTheSameInAnyPieces) {
    std::mt19937 random(5);
    std::string text(1000, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    for (const std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{32},
                                     std::size_t{33}, std::size_t{1000}}) {
        const std::string_view whole(text.data(), length);
        const std::uint64_t expected = textChecksum(whole);
        for (int round = 0; round < 50; ++round) {
            TextChecksum sum;
            std::size_t at = 0;
            while (at < length) {
                const std::size_t n = std::min<std::size_t>(length - at, random() % 70);
                sum.add(whole.substr(at, n));
                at += n;
            }
            ASSERT_EQ(sum.value(), expected) << length;
        }
    }
    std::string changed = text;
    changed[500] ^= 1;
    std::string swapped = text;
    std::swap(swapped[8], swapped[16]);
    EXPECT_NE(textChecksum(changed), textChecksum(text));
    EXPECT_NE(textChecksum(swapped), textChecksum(text));
    EXPECT_NE(textChecksum(text + std::string(1, '\0')), textChecksum(text));
    EXPECT_NE(textChecksum(std::string(32, '\0')), textChecksum(std::string(64, '\0')));
}

// The record of a save begun tells what the file is to hold; it is no edit,
// and edits after it (a save that failed) make it count no more.
TEST(JournalFormat, ASaveRecordIsNoEditAndOnlyTheLastCounts) {
    JournalHeader header;
    header.kind = JournalKind::EditsOfSavedFile;
    header.path = "/a.c";
    header.baseLength = 3;
    header.baseChecksum = checksum64("abc");
    const std::string saved = journalHeaderRecord(header) + journalInsertRecord(3, "d") +
                              journalSavingRecord("abcd");
    std::string error;
    auto content = parseJournal(saved, error);
    ASSERT_TRUE(content) << error;
    ASSERT_TRUE(content->saving);
    EXPECT_EQ(*content->saving, std::make_pair(std::uint64_t{4}, textChecksum("abcd")));
    EXPECT_EQ(content->endLength, 4u);
    EXPECT_EQ(rebuildText(*content, "abc", error), "abcd");

    content = parseJournal(saved + journalDeleteRecord(0, 1), error);
    ASSERT_TRUE(content) << error;
    EXPECT_FALSE(content->saving);
    EXPECT_EQ(content->editCount, 2u);
    EXPECT_EQ(rebuildText(*content, "abc", error), "bcd");
}

// A journal of texts larger than the reading window: read a window at a
// time, never whole, and rebuilt exactly, a long insertion in pieces.
TEST(JournalFormat, LargeJournalsAreReadAWindowAtATime) {
    struct Counting : JournalSource {
        std::string bytes;
        mutable std::size_t largest = 0;
        mutable std::uint64_t total = 0;
        std::uint64_t size() const override { return bytes.size(); }
        bool read(std::uint64_t at, std::size_t n, char* out) const override {
            largest = std::max(largest, n);
            total += n;
            if (at > bytes.size() || n > bytes.size() - at)
                return false;
            std::memcpy(out, bytes.data() + at, n);
            return true;
        }
    };
    std::mt19937 random(11);
    auto noise = [&](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(random());
        return s;
    };
    JournalHeader header;
    header.path = "/big.bin";
    const std::string first = noise(9u << 20), second = noise(5u << 20);
    auto source = std::make_shared<Counting>();
    source->bytes = journalHeaderRecord(header) + journalSnapshotRecord(noise(3u << 20)) +
                    journalSnapshotRecord(first) + journalInsertRecord(4u << 20, second) +
                    journalDeleteRecord(7, 1u << 20) + journalInsertRecord(0, "head");
    std::string expected = first;
    expected.insert(4u << 20, second);
    expected.erase(7, 1u << 20);
    expected.insert(0, "head");

    std::string error;
    std::vector<std::uint64_t> told;
    const auto content = parseJournal(source, error, [&](std::uint64_t read) {
        told.push_back(read);
        return true;
    });
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->editCount, 3u);
    EXPECT_EQ(content->endLength, expected.size());
    EXPECT_LE(source->largest, kJournalReadWindow);
    EXPECT_GE(told.size(), 4u) << "progress is told as the reading goes";
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    int pieces = 0;
    visitEdits(*content, [&](const JournalEdit& edit, std::string_view) { pieces += edit.insert; });
    EXPECT_GT(pieces, 2) << "the long insertion comes in pieces";
    const auto text = rebuildText(*content, "", error);
    ASSERT_TRUE(text) << error;
    EXPECT_TRUE(*text == expected);
    EXPECT_LE(source->largest, kJournalReadWindow);

    // Stopped midway, it says so.
    const auto stopped = parseJournal(source, error, [](std::uint64_t read) { return read < (6u << 20); });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(error, "stopped");
}

// ---- journals kept by a running editor -------------------------------------

std::vector<std::string> journalsIn(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0)
                files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    return files;
}

JournalContent readJournal(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto content = parseJournal(bytes, error);
    EXPECT_TRUE(content) << error;
    return content ? *content : JournalContent{};
}

// How many editors' folders the journals' root holds.
std::size_t editorFolders() {
    std::size_t count = 0;
    if (DIR* folders = ::opendir(journalsRoot().c_str())) {
        while (const dirent* e = ::readdir(folders))
            count += e->d_name[0] != '.';
        ::closedir(folders);
    }
    return count;
}

class Journals : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Journals of this test alone.
        qputenv("XDG_STATE_HOME", (dir.path() + QStringLiteral("/state")).toLocal8Bit());
        ASSERT_TRUE(startRecoveryJournals());
    }
    void TearDown() override {
        stopRecoveryJournals();
        FrameFixture::TearDown();
    }
    // Leaves this editor's journals as a killed editor would: its lock let
    // go, its views gone without a word. A new editor then starts.
    void dieAndRestart() {
        flushRecoveryJournals();
        viewLifeHooks = {};
        stopRecoveryJournals(); // the journals of open documents stay
        replaceFrame();
        ASSERT_TRUE(startRecoveryJournals());
    }
    std::string text() const { return active() ? active()->editor()->text() : std::string(); }
};

TEST_F(Journals, KeptWhileUnsavedAndGoneWhenSavedUndoneOrClosed) {
    const std::string path = makeFile("a.c", "int a;\n");
    open(path);
    flushRecoveryJournals();
    EXPECT_TRUE(journalsIn(ownJournalFolder()).empty()) << "nothing unsaved yet";
    type("x");
    flushRecoveryJournals();
    auto files = journalsIn(ownJournalFolder());
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    EXPECT_EQ(rebuildText(readJournal(files[0]), readFile(path), error), text());
    EXPECT_EQ(readJournal(files[0]).header.path, path);

    press(Qt::Key_Z, Qt::ControlModifier); // back to the saved text
    flushRecoveryJournals();
    EXPECT_TRUE(journalsIn(ownJournalFolder()).empty());
    type("yz");
    frame->command(CmdSave);
    flushRecoveryJournals();
    EXPECT_TRUE(journalsIn(ownJournalFolder()).empty()) << "saved";
    type("w");
    flushRecoveryJournals();
    ASSERT_EQ(journalsIn(ownJournalFolder()).size(), 1u);
    prompter.answer(BoxAnswer::No);
    frame->command(CmdClose);
    settle();
    flushRecoveryJournals();
    EXPECT_TRUE(journalsIn(ownJournalFolder()).empty()) << "closed without saving";
}

// Nobody asks for a write: the journal's own timer writes the last change
// once typing stops.
TEST_F(Journals, WrittenOnItsOwnWhenTypingStops) {
    const std::string path = makeFile("a.c", "int a;\n");
    open(path);
    type("b");
    QTest::qWait(100);
    type("c");
    const std::string expected = text();
    std::string rebuilt;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto files = journalsIn(ownJournalFolder());
            std::string error;
            std::ifstream in(files.empty() ? std::string() : files[0], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            const auto content = parseJournal(bytes, error);
            const auto text = content ? rebuildText(*content, readFile(path), error) : std::nullopt;
            rebuilt = text.value_or(std::string());
            return rebuilt == expected;
        },
        5000))
        << rebuilt;
}

// A large document keeps its edits against the saved file; another view of
// it reports once the first is gone; an untitled one starts whole, then
// keeps its edits.
TEST_F(Journals, LargeDocumentsKeepEditsUntitledOnesTheirText) {
    std::string big;
    for (int i = 0; big.size() < 600 * 1024; ++i)
        big += "line " + std::to_string(i) + " of a large file\n";
    const std::string path = makeFile("big.txt", big);
    ViewWindow* first = open(path);
    first->editor()->gotoPos(first->editor()->length());
    type("end");
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* copy = active();
    ASSERT_NE(copy, first);
    copy->editor()->gotoPos(0);
    type("start ");
    first->close();
    settle();
    type("more");
    flushRecoveryJournals();
    auto files = journalsIn(ownJournalFolder());
    ASSERT_EQ(files.size(), 1u);
    JournalContent content = readJournal(files[0]);
    EXPECT_FALSE(content.snapshot) << "edits, not the whole text";
    EXPECT_EQ(content.header.kind, JournalKind::EditsOfSavedFile);
    std::string error;
    const auto rebuilt = rebuildText(content, big, error);
    ASSERT_TRUE(rebuilt) << error;
    EXPECT_EQ(*rebuilt, copy->editor()->text());
    EXPECT_EQ(rebuilt->substr(0, 10), "start more");

    frame->command(CmdNew);
    settle();
    const std::string untitledText = "never saved\n" + std::string(2000, '-') + "\n";
    active()->editor()->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, untitledText.c_str());
    flushRecoveryJournals();
    files = journalsIn(ownJournalFolder());
    ASSERT_EQ(files.size(), 2u);
    int whole = 0;
    for (const std::string& file : files) {
        content = readJournal(file);
        if (content.header.path.empty()) {
            ++whole;
            ASSERT_TRUE(content.snapshot);
            EXPECT_EQ(snapshotText(content), untitledText);
        }
    }
    EXPECT_EQ(whole, 1);

    // Then its changes follow that text as edits.
    type("and more");
    flushRecoveryJournals();
    type("!");
    flushRecoveryJournals();
    for (const std::string& file : journalsIn(ownJournalFolder())) {
        content = readJournal(file);
        if (!content.header.path.empty())
            continue;
        ASSERT_TRUE(content.snapshot);
        EXPECT_EQ(snapshotText(content), untitledText);
        EXPECT_GT(content.editCount, 0u);
        const auto untitled = rebuildText(content, {}, error);
        ASSERT_TRUE(untitled) << error;
        EXPECT_EQ(*untitled, untitledText + "and more!");
    }
}

// Changes of hundreds of kilobytes at once (a paste, a Replace All), in each
// kind of write the journal makes: its first, an append, and the whole text
// once the edits outgrow it. Each rebuilds the text byte for byte.
TEST_F(Journals, LargeChangesAtOnceRebuildByteForByte) {
    std::string big;
    for (int i = 0; big.size() < 600 * 1024; ++i)
        big += "line " + std::to_string(i) + " of a large file\n";
    const std::string path = makeFile("big.txt", big);
    Editor* e = open(path)->editor();
    std::string paste;
    for (int i = 0; paste.size() < 100 * 1024; ++i)
        paste += "pasted " + std::to_string(i) + "\n";
    auto expectRebuilt = [&](bool snapshot, const char* step) {
        SCOPED_TRACE(step);
        flushRecoveryJournals();
        const auto files = journalsIn(ownJournalFolder());
        ASSERT_EQ(files.size(), 1u);
        const JournalContent content = readJournal(files[0]);
        EXPECT_EQ(content.snapshot.has_value(), snapshot);
        std::string error;
        const auto rebuilt = rebuildText(content, big, error);
        ASSERT_TRUE(rebuilt) << error;
        EXPECT_TRUE(*rebuilt == e->text()) << rebuilt->size() << " bytes, not " << e->length();
    };
    e->gotoPos(0);
    e->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, paste.c_str());
    expectRebuilt(false, "the first write");
    e->gotoPos(e->length());
    e->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, paste.c_str());
    type("x");
    expectRebuilt(false, "appended");

    resetSearchState();
    setSearchBuffer(searchState.searchText, "line");
    setSearchBuffer(searchState.replacementText, "LINE");
    searchState.matchCase = 1;
    e->gotoPos(0);
    EXPECT_GT(ReplaceAll(false), 20000);
    resetSearchState();
    expectRebuilt(true, "the whole text");
}

// A large file rewritten on disk before its first edit: its edits would
// apply to nothing on disk, so the journal holds the whole text instead.
TEST_F(Journals, EditsOfAFileChangedOnDiskAreKeptAsWholeText) {
    const std::string big(400 * 1024, 'a');
    const std::string path = makeFile("big.txt", big);
    open(path);
    makeFile("big.txt", std::string(400 * 1024, 'b'));
    type("x");
    flushRecoveryJournals();
    const auto files = journalsIn(ownJournalFolder());
    ASSERT_EQ(files.size(), 1u);
    const JournalContent content = readJournal(files[0]);
    EXPECT_EQ(content.header.kind, JournalKind::Snapshots);
    ASSERT_TRUE(content.snapshot);
    EXPECT_EQ(snapshotText(content), text());
}

TEST_F(Journals, UnsavedWorkOfADeadEditorIsOfferedAndRecoveredByteForByte) {
    const std::string kept = makeFile("kept.c", "int kept;\n");
    // A long name: its row in the list is shown whole all the same.
    const std::string changed =
        makeFile("changed_" + std::string(120, 'x') + ".c", "int changed;\n");
    open(kept);
    type("/* one */");
    open(changed);
    type("two ");
    frame->command(CmdNew);
    settle();
    type("three\n");
    std::map<std::string, std::string> before;
    for (ViewWindow* view : ViewTable)
        if (view)
            before[view->record()->path] = view->editor()->text();
    dieAndRestart();
    // Meanwhile another program rewrote one of the files.
    put(changed, "int changed; /* by someone else */\n");

    std::vector<std::string> listed;
    prompter.dialog([&](QDialog& d) {
        auto* dialog = dynamic_cast<RecoveryDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), "Recover Unsaved Work");
        for (int row = 0; row < dialog->list()->count(); ++row) {
            listed.push_back(dialog->list()->item(row)->text().toStdString());
            EXPECT_EQ(dialog->list()->item(row)->checkState(), Qt::Checked);
        }
        d.show();
        QApplication::processEvents();
        // No row is cut: as wide as its text, or wrapped onto more lines.
        QListWidget* list = dialog->list();
        const int lineHeight = list->fontMetrics().height();
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            const int width = list->fontMetrics().horizontalAdvance(list->item(row)->text());
            EXPECT_LE(rect.right(), list->viewport()->width()) << "row " << row << " runs out of sight";
            EXPECT_TRUE(rect.width() >= width || rect.height() >= 2 * lineHeight)
                << "row " << row << ": " << rect.width() << " of " << width << " pixels";
        }
        QTest::keyClick(&d, Qt::Key_Return); // the default: recover everything
        return d.result();
    });
    offerRecovery();
    ASSERT_EQ(listed.size(), 3u);
    int notes = 0;
    for (const std::string& line : listed)
        notes += line.find("changed on disk since: recovered as a new document") !=
                 std::string::npos;
    EXPECT_EQ(notes, 1);

    std::map<std::string, std::string> after;
    int untitled = 0;
    for (ViewWindow* view : ViewTable) {
        if (!view)
            continue;
        EXPECT_EQ(view->record()->modified, 1) << "recovered, not saved";
        if (view->record()->path.empty()) {
            ++untitled;
            after[view->editor()->text() == before[changed] ? changed : ""] = view->editor()->text();
        } else {
            after[view->record()->path] = view->editor()->text();
        }
    }
    EXPECT_EQ(untitled, 2) << "the untitled one and the changed file's";
    EXPECT_EQ(after, before);
    // The changed file's text keeps the file's name in its caption, and Save
    // starts from that name, asking before it replaces the file.
    ViewWindow* recovered = nullptr;
    for (ViewWindow* view : ViewTable)
        if (view && view->record()->recoveredFrom == changed)
            recovered = view;
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->caption(),
              changed + " (recovered: the file changed on disk since, compare before saving)");
    // The window list names it after the file too.
    const std::string name = changed.substr(changed.rfind('/') + 1) + " (recovered)*";
    bool inTheList = false;
    for (int i = 0; i < frame->windowList()->buttonCount(); ++i) {
        const std::string label = frame->windowList()->button(i)->text().toStdString();
        inTheList = inTheList || label.find(name) != std::string::npos;
    }
    EXPECT_TRUE(inTheList) << "no window-list entry ends in " << name;
    frame->mdiArea()->setActiveSubWindow(recovered);
    settle();
    prompter.saveAs(std::nullopt); // cancelled
    frame->command(CmdSave);
    ASSERT_EQ(prompter.fileDialogs().size(), 1u);
    EXPECT_EQ(prompter.fileDialogs()[0].request.initialPath, changed);
    EXPECT_EQ(readFile(changed), "int changed; /* by someone else */\n") << "nothing written";
    EXPECT_EQ(readFile(kept), "int kept;\n") << "nothing saved";
    // The old journals went once this editor had its own.
    flushRecoveryJournals();
    EXPECT_EQ(journalsIn(ownJournalFolder()).size(), 3u);
    EXPECT_EQ(editorFolders(), 1u) << "only this editor's folder is left";
}

// Texts larger than the window journals are read through: a large file
// given a paste longer than the window, and an untitled document whose whole
// text is. Both come back byte for byte.
TEST_F(Journals, JournalsLargerThanTheReadingWindowAreRecoveredByteForByte) {
    auto lines = [](const char* word, std::size_t size) {
        std::string s;
        for (int i = 0; s.size() < size; ++i)
            s += std::string(word) + " " + std::to_string(i) + " of many\n";
        return s;
    };
    const std::string path = makeFile("big.txt", lines("line", 6u << 20));
    Editor* e = open(path)->editor();
    e->gotoPos(3u << 20);
    const std::string paste = lines("pasted", kJournalReadWindow + (1u << 20));
    e->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, paste.c_str());
    type("typed");
    frame->command(CmdNew);
    settle();
    const std::string untitled = lines("untitled", kJournalReadWindow * 2);
    active()->editor()->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, untitled.c_str());
    flushRecoveryJournals();
    active()->editor()->gotoPos(10);
    type("more");
    std::map<std::string, std::string> before;
    for (ViewWindow* view : ViewTable)
        if (view)
            before[view->record()->path] = view->editor()->text();
    ASSERT_EQ(before.size(), 2u);
    dieAndRestart();

    prompter.dialog([](QDialog& d) {
        d.accept();
        return d.result();
    });
    offerRecovery();
    std::map<std::string, std::string> after;
    for (ViewWindow* view : ViewTable)
        if (view) {
            after[view->record()->path] = view->editor()->text();
            EXPECT_EQ(view->record()->modified, 1) << "recovered, not saved";
        }
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after == before) << "the recovered texts differ from those typed";
}

// Journals on a file system of their own, 1 MiB large, that the test fills
// and frees: a tmpfs, which needs root to mount.
class JournalsOnASmallDisk : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        disk = dir.path().toStdString() + "/disk";
        ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
        if (::mount("quillet32-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
        mounted = true;
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(disk));
        ASSERT_TRUE(startRecoveryJournals());
    }
    void TearDown() override {
        stopRecoveryJournals();
        if (mounted)
            ::umount2(disk.c_str(), MNT_DETACH);
        FrameFixture::TearDown();
    }
    // Fills the disk but for about `left` bytes.
    void fill(std::size_t left) {
        const std::string filler = disk + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(fd);
        ASSERT_EQ(::truncate(filler.c_str(), std::max<off_t>(0, fileSize(filler) -
                                                                    static_cast<off_t>(left))),
                  0);
    }
    void free() { ::unlink((disk + "/filler").c_str()); }
    static off_t fileSize(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
    }
    std::string text() const { return active() ? active()->editor()->text() : std::string(); }
    // The journal's text, rebuilt from the disk.
    std::string rebuilt(const std::string& base) {
        const auto files = journalsIn(ownJournalFolder());
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1)
            return {};
        std::string error;
        const auto text = rebuildText(readJournal(files[0]), base, error);
        EXPECT_TRUE(text) << error;
        return text.value_or(std::string());
    }

    std::string disk;
    bool mounted = false;
};

// A disk that fills for a moment: the user is told once, nothing is
// appended after a record cut short, and once there is room the journal is
// written whole: everything typed while and after the disk was full is kept.
TEST_F(JournalsOnASmallDisk, AFullDiskIsToldOfAndEverythingTypedAfterIsKept) {
    std::string base;
    for (int i = 0; base.size() < 200 * 1024; ++i)
        base += "line " + std::to_string(i) + "\n";
    const std::string path = makeFile("a.txt", base);
    Editor* e = open(path)->editor();
    type("x");
    flushRecoveryJournals();
    ASSERT_EQ(rebuilt(base), text());

    // Room for part of the next record only.
    fill(48 * 1024);
    prompter.expectNotice();
    std::string paste;
    for (int i = 0; paste.size() < 100 * 1024; ++i)
        paste += "pasted " + std::to_string(i) + "\n";
    e->gotoPos(e->length());
    e->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, paste.c_str());
    flushRecoveryJournals();
    settle();
    type("typed while full");
    flushRecoveryJournals();
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u) << "told once";
    EXPECT_EQ(prompter.boxes()[0].text, "Unsaved changes cannot be kept safe: " +
                                            ownJournalFolder() + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(frame->statusText(1), prompter.boxes()[0].text);

    free();
    type(" and after");
    flushRecoveryJournals();
    settle();
    EXPECT_TRUE(rebuilt(base) == text()) << "the journal holds the text as it is now";
    EXPECT_EQ(prompter.boxes().size(), 1u) << "not told again";
}

// No state folder to be had at start (a file stands where it would go):
// the user is told once why, and journaling starts by itself once the way
// is clear, watching what was typed meanwhile.
TEST_F(FrameFixture, JournalsThatCannotStartAreToldOfAndTriedAgain) {
    const std::string blocker = dir.path().toStdString() + "/state";
    put(blocker, "a file where the state folder would be");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(blocker + "/inside"));
    prompter.expectNotice();
    startRecoveryJournalsOrSayWhy(50);
    settle();
    ASSERT_FALSE(recoveryJournalsRunning());
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              "Unsaved changes cannot be kept safe: " + blocker + "/inside: " +
                  std::strerror(ENOTDIR));
    EXPECT_EQ(frame->statusText(1), prompter.boxes()[0].text);

    const std::string path = makeFile("a.c", "int a;\n");
    open(path);
    type("x");
    QTest::qWait(120);
    EXPECT_FALSE(recoveryJournalsRunning());
    EXPECT_EQ(prompter.boxes().size(), 1u) << "told once";
    ASSERT_EQ(::unlink(blocker.c_str()), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return recoveryJournalsRunning(); }, 5000));
    flushRecoveryJournals();
    const auto files = journalsIn(ownJournalFolder());
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    EXPECT_EQ(rebuildText(readJournal(files[0]), "int a;\n", error),
              active()->editor()->text());
    stopRecoveryJournals();
}

// A home folder that is not there: nothing is made in its place (not the
// journals, not the settings, not the copies a save keeps), and the user is
// told why unsaved work is not kept safe.
TEST_F(FrameFixture, AMissingHomeGetsNoFoldersMadeInItsPlace) {
    struct KeepEnvironment {
        std::vector<std::pair<const char*, QByteArray>> saved;
        KeepEnvironment() {
            for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
                saved.emplace_back(name, qgetenv(name));
        }
        ~KeepEnvironment() {
            for (const auto& [name, value] : saved) {
                if (value.isNull())
                    qunsetenv(name);
                else
                    qputenv(name, value);
            }
        }
    } keep;
    const std::string home = dir.path().toStdString() + "/gone";
    qputenv("HOME", QByteArray::fromStdString(home));
    for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qunsetenv(name);
    prompter.expectNotice();
    startRecoveryJournalsOrSayWhy();
    settle();
    EXPECT_FALSE(recoveryJournalsRunning());
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "Unsaved changes cannot be kept safe: no state folder: "
                                        "HOME (" + home + ") is not a folder");
    writeSetting("probe", QByteArray("1"));
    const std::string path = makeFile("linked.txt", "old");
    ASSERT_EQ(::link(path.c_str(), (path + ".second").c_str()), 0); // saved in place
    open(path);
    type("x");
    frame->command(CmdSave);
    settle();
    EXPECT_EQ(readFile(path), "xold");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home))) << "nothing made in its place";
    stopRecoveryJournals();
}

// Killed just after a save had written the file and before its journal
// went: the file holds the journal's text, and nothing is offered or kept.
TEST_F(Journals, AJournalTheFileAlreadyHoldsGoesQuietly) {
    const std::string path = makeFile("saved.c", "int saved;\n");
    open(path);
    type("/* kept */ ");
    const std::string typed = text();
    flushRecoveryJournals();
    dieAndRestart();
    put(path, typed); // the save's bytes, as it finished
    offerRecovery();  // a dialog would be unexpected
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(editorFolders(), 1u) << "only this editor's folder is left";
}

// A kill after a save finished but before its journal went: the journal
// is kept as it was at that moment through a second name, then put back.
// Small documents journal their whole text, large ones only their edits;
// either way the file holds everything, and nothing is offered or warned of.
TEST_F(Journals, AKillJustAfterASaveLeavesNothingToOffer) {
    for (const std::size_t size : {std::size_t{20}, std::size_t{400} * 1024}) {
        SCOPED_TRACE(size);
        const std::string path = makeFile("saved" + std::to_string(size) + ".c",
                                          std::string(size - 1, 'x') + "\n");
        open(path);
        type("/* kept */ ");
        flushRecoveryJournals();
        const auto files = journalsIn(ownJournalFolder());
        ASSERT_EQ(files.size(), 1u);
        const std::string held = files[0] + ".held";
        ASSERT_EQ(::link(files[0].c_str(), held.c_str()), 0);
        frame->command(CmdSave);
        flushRecoveryJournals();
        ASSERT_TRUE(journalsIn(ownJournalFolder()).empty()) << "saved: its journal went";
        const std::string folder = ownJournalFolder();
        dieAndRestart();
        // As a kill would have left the folder: the journal, and the lock
        // (a clean end removes the lock of a folder with no journal).
        ASSERT_EQ(::rename(held.c_str(), files[0].c_str()), 0);
        ::close(::open((folder + "/lock").c_str(), O_RDWR | O_CREAT, 0600));
        EXPECT_EQ(readJournal(files[0]).snapshot.has_value(), size < 1024);
        offerRecovery(); // a dialog or a box would be unexpected
        EXPECT_TRUE(prompter.boxes().empty());
        EXPECT_EQ(::access(files[0].c_str(), F_OK), -1) << "the journal went quietly";
        EXPECT_EQ(::access((files[0] + ".kept").c_str(), F_OK), -1);
        for (ViewWindow* view : ViewTable)
            if (view)
                view->close();
        settle();
    }
}

// Journals set aside at an earlier start are listed (not to be chosen)
// until they are thirty days old; then they go, and the folder with the last.
TEST_F(Journals, SetAsideJournalsAreListedForThirtyDaysThenGo) {
    for (const char* name : {"a.c", "b.c", "c.c"}) {
        open(makeFile(name, "int x;\n"));
        type("y");
    }
    flushRecoveryJournals();
    const std::string folder = ownJournalFolder();
    dieAndRestart();
    std::vector<std::string> files = journalsIn(folder);
    ASSERT_EQ(files.size(), 3u);
    std::sort(files.begin(), files.end());
    const auto age = [](const std::string& file, int days) {
        const timespec when{std::time(nullptr) - days * 24L * 3600, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    const std::string kept = files[0] + ".kept", damaged = files[1] + ".damaged";
    ASSERT_EQ(::rename(files[0].c_str(), kept.c_str()), 0);
    ASSERT_EQ(::rename(files[1].c_str(), damaged.c_str()), 0);
    age(kept, 29);
    age(damaged, 31);
    std::vector<std::string> rows;
    std::vector<bool> choosable;
    prompter.dialog([&](QDialog& d) {
        if (auto* dialog = dynamic_cast<RecoveryDialog*>(&d))
            for (int row = 0; row < dialog->list()->count(); ++row) {
                rows.push_back(dialog->list()->item(row)->text().toStdString());
                choosable.push_back(dialog->list()->item(row)->flags() & Qt::ItemIsEnabled);
            }
        return int(QDialog::Rejected); // Not Now
    });
    offerRecovery();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(choosable[0]);
    EXPECT_EQ(rows[1].rfind(kept + " - set aside, removed after ", 0), 0u) << rows[1];
    EXPECT_FALSE(choosable[1]);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(kept)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(damaged))) << "31 days old";

    // Later: the last journal recovered elsewhere, the kept one 31 days old.
    ASSERT_EQ(::unlink(files[2].c_str()), 0);
    age(kept, 31);
    offerRecovery(); // nothing to offer: no dialog
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder))) << "the folder went too";
}

// An editor killed while it recovered another's work: before it had its own
// journals of the recovered text, the old journals come back and are
// offered; after, they are gone and offered no more (its own are). A list
// naming files that are no taken journals touches nothing.
TEST_F(Journals, AKillDuringRecoveryNeitherLosesNorDoublesTheOffer) {
    const std::string elsewhere = makeFile("not_a_journal.txt", "mine");
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "killed after its own journals were written"
                          : "killed before its own journals were written");
        open(makeFile(done ? "after.c" : "before.c", "int x;\n"));
        type("y");
        flushRecoveryJournals();
        const std::string folder = ownJournalFolder();
        dieAndRestart();
        const std::vector<std::string> files = journalsIn(folder);
        ASSERT_EQ(files.size(), 1u);
        // As the recovering editor left it: the list, the old journal taken.
        put(folder + "/taken", files[0] + ".taken\n" + elsewhere + "\n" + folder +
                                   "/../../../x.journal.taken\n");
        ASSERT_EQ(::rename(files[0].c_str(), (files[0] + ".taken").c_str()), 0);
        if (done)
            put(folder + "/taken.done", "");
        int dialogs = 0;
        if (!done) // otherwise a dialog is unexpected
            prompter.dialog([&](QDialog&) {
                ++dialogs;
                return int(QDialog::Rejected); // Not Now
            });
        offerRecovery();
        EXPECT_EQ(dialogs, done ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(files[0])), !done);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files[0] + ".taken")));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/taken")));
        EXPECT_EQ(readFile(elsewhere), "mine");
        if (!done)
            ::unlink(files[0].c_str());
        replaceFrame();
    }
}

// The journals are read on a thread of their own: the window answers
// meanwhile (an event posted before is handled before the list shows). A
// scan the user stops leaves every journal as it was, none set aside.
TEST_F(Journals, JournalsAreReadWhileTheWindowAnswers) {
    open(makeFile("a.c", "int a;\n"));
    type("b");
    flushRecoveryJournals();
    const std::string folder = ownJournalFolder();
    dieAndRestart();
    const std::vector<std::string> files = journalsIn(folder);
    ASSERT_EQ(files.size(), 1u);

    ScanProgress stopped;
    stopped.stop = true;
    JournalScan scan = scanJournals(&stopped);
    EXPECT_TRUE(scan.stopped);
    EXPECT_TRUE(scan.found.empty());
    releaseScannedJournals(scan);
    EXPECT_EQ(journalsIn(folder), files) << "left for the next start, none set aside";

    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    bool answeredBeforeTheList = false;
    prompter.dialog([&](QDialog&) {
        answeredBeforeTheList = answered;
        return int(QDialog::Rejected);
    });
    offerRecovery();
    EXPECT_TRUE(answeredBeforeTheList);
}

// Bytes this process has read so far (the kernel's count, whatever the
// clock says).
long long bytesReadByThisProcess() {
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// A journal's file that has grown to a gigabyte since is told changed by its
// length alone, not read through.
TEST_F(Journals, AFileGrownSinceIsToldChangedByItsLength) {
    const std::string path = makeFile("grown.c", "int grown;\n");
    open(path);
    type("x");
    dieAndRestart();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1L << 30), 0); // sparse: a length, no disk
    ::close(fd);
    std::vector<std::string> listed;
    prompter.dialog([&](QDialog& d) {
        if (auto* dialog = dynamic_cast<RecoveryDialog*>(&d))
            for (int row = 0; row < dialog->list()->count(); ++row)
                listed.push_back(dialog->list()->item(row)->text().toStdString());
        return int(QDialog::Rejected);
    });
    const long long before = bytesReadByThisProcess();
    ASSERT_GE(before, 0);
    offerRecovery();
    EXPECT_LT(bytesReadByThisProcess() - before, 64LL << 20);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("changed on disk since"), std::string::npos) << listed[0];
}

TEST_F(Journals, ALiveEditorsJournalsAreNotTakenAndNotNowKeepsThem) {
    open(makeFile("a.c", "a"));
    type("b");
    flushRecoveryJournals();
    const std::string folder = ownJournalFolder();
    // A second editor in this process sees the first one's lock held.
    const int held = ::open((folder + "/lock").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    {
        JournalScan scan = scanJournals();
        EXPECT_TRUE(scan.found.empty());
        releaseScannedJournals(scan);
    }
    ::close(held);
    dieAndRestart();
    prompter.dialog([](QDialog& d) {
        d.reject();
        return d.result();
    });
    offerRecovery();
    EXPECT_EQ(liveViews(), 0);
    JournalScan scan = scanJournals();
    EXPECT_EQ(scan.found.size(), 1u) << "kept for the next start";
    releaseScannedJournals(scan);
    // A damaged one is set aside with a message.
    std::string damaged = scan.found.empty() ? std::string() : scan.found[0].file;
    ASSERT_FALSE(damaged.empty());
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(kJournalMagic.size()) + 3);
        f.put('\x7f');
    }
    prompter.expectNotice();
    offerRecovery();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_NE(prompter.boxes()[0].text.find("could not be read and were set aside"),
              std::string::npos);
    EXPECT_EQ(::access((damaged + ".damaged").c_str(), F_OK), 0);
}

// A journal larger than any document's could be is not read: it is set
// aside with a message, and the start reads none of it.
TEST_F(Journals, AJournalLargerThanAnyDocumentsIsSetAsideUnread) {
    open(makeFile("a.c", "a"));
    type("b");
    dieAndRestart();
    JournalScan scan = scanJournals();
    ASSERT_EQ(scan.found.size(), 1u);
    releaseScannedJournals(scan);
    const std::string journal = scan.found[0].file;
    ASSERT_EQ(::truncate(journal.c_str(), off_t{5} << 30), 0); // sparse: no disk taken
    prompter.expectNotice();
    const long long before = bytesReadByThisProcess();
    offerRecovery();
    EXPECT_LT(bytesReadByThisProcess() - before, 1LL << 20);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_NE(prompter.boxes()[0].text.find(
                  journal + ": it is larger than the journal of any document could be."),
              std::string::npos)
        << prompter.boxes()[0].text;
    EXPECT_EQ(::access((journal + ".damaged").c_str(), F_OK), 0);
    EXPECT_EQ(liveViews(), 0);
}

} // namespace
} // namespace q32::test
