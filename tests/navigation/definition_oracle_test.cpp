// Definition lookup (F4) measured against Universal Ctags on real code from
// this machine. A few hundred C files (from the glibc sources and system
// headers) or Python modules are opened, the first one active as with
// --lookup; ctags tags the same files; every name ctags says is defined there
// is looked up, and a lookup is right when it lands on a line where ctags puts
// a definition of that name (any of them, in any file).
//
// With QUILLET_ORACLE_REPORT naming a file, every miss is written there: the
// name, ctags's definitions of it, and what the lookup found.
#include "lookup_fixture.h"

#include "app/window_list.h"
#include "files/open_file.h"
#include "navigation/definition_lookup.h"
#include "platform/editor.h"
#include "support/line_text.h"
#include "views/view_window.h"

#include <QMdiArea>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace q32::test {
namespace {

namespace fs = std::filesystem;

// What the lookup must reach in both languages.
constexpr double kRequiredRightRate = 0.99;
constexpr size_t kShortestName = 2;

constexpr const char* kSetupHint =
    "bash scripts/setup.sh installs universal-ctags, glibc-source and python3";

// The glibc folders unpacked, those whose .c and .h files are opened (not
// those of the folders below them: nss's modules stay out), and how many
// top-level system headers join them. The view table has 400 slots; these
// come to a little under 380 files.
constexpr const char* kGlibcTarball = "/usr/src/glibc/glibc-2.36.tar.xz";
constexpr const char* kGlibcRoot = "glibc-2.36";
const char* const kGlibcUnpacked[] = {"string", "malloc", "nss"};
const char* const kGlibcFolders[] = {"string", "string/bits", "malloc", "nss"};
constexpr size_t kSystemHeaders = 50;

// Python modules, every .py below them.
constexpr const char* kPythonLibrary = "/usr/lib/python3.11";
const char* const kPythonPackages[] = {"asyncio", "email", "json"};

struct Tag {
    std::string file;
    int line = 0; // 1-based
    char kind = 0;
};
using TagTable = std::map<std::string, std::vector<Tag>>;

// Runs a program to its end; its standard output, or why it gave none.
bool runProgram(const QString& program, const QStringList& arguments, std::string& out,
                std::string& why) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        why = program.toStdString() + " did not run: " + process.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = program.toStdString() + " failed: " + process.readAllStandardError().toStdString();
        return false;
    }
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// Universal Ctags, or the empty string with the reason.
QString findCtags(std::string& why) {
    const QString ctags = QStandardPaths::findExecutable("ctags");
    std::string version;
    if (ctags.isEmpty() || !runProgram(ctags, {"--version"}, version, why) ||
        version.find("Universal Ctags") == std::string::npos) {
        why = std::string("Universal Ctags is not installed; ") + kSetupHint;
        return {};
    }
    return ctags;
}

// ctags's tags of the files, by name, in the file's order (anonymous
// structures and the like, which have made-up names, left out).
bool tagFiles(const QStringList& options, const std::vector<std::string>& files, TagTable& table,
              std::string& why) {
    const QString ctags = findCtags(why);
    if (ctags.isEmpty())
        return false;
    QStringList arguments = options;
    arguments << "--excmd=number"
              << "--fields=k"
              << "--extras=-{anonymous}"
              << "-f"
              << "-";
    for (const std::string& file : files)
        arguments << QString::fromStdString(file);
    std::string out;
    if (!runProgram(ctags, arguments, out, why))
        return false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("!_", 0) == 0)
            continue;
        // name TAB file TAB number;" TAB kind
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() < 4 || fields[3].size() != 1) {
            why = "unexpected ctags line: " + line;
            return false;
        }
        table[fields[0]].push_back({fields[1], std::atoi(fields[2].c_str()), fields[3][0]});
    }
    if (table.empty())
        why = "ctags gave no tags";
    return !table.empty();
}

// The files with these extensions directly in `folder`, by name.
std::vector<std::string> filesIn(const fs::path& folder, const std::set<std::string>& extensions) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()))
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A header written for C++ (a class at the start of a line), which ctags
// would misread as C.
bool isCppHeader(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("class ", 0) == 0)
            return true;
    return false;
}

class DefinitionOracle : public LookupFixture {
protected:
    struct Measure {
        std::string label;
        std::vector<std::string> files;
        QStringList ctagsOptions;
        std::string sampledKinds; // names defined as one of these are looked up
        std::string rightKinds;   // a lookup is right on a tag of one of these
        std::string shortPrefix;  // left off the paths in the report
    };
    void measure(const Measure& m);

private:
    // Opens the files in order, together as the command line's files are
    // opened, and makes the first one active as --lookup does.
    void openAll(const std::vector<std::string>& files);
};

void DefinitionOracle::openAll(const std::vector<std::string>& files) {
    {
        ViewBatch batch;
        for (const std::string& path : files) {
            std::string reason;
            const OpenOutcome outcome = openFileOrSayWhy(path, true, reason);
            ASSERT_EQ(outcome, OpenOutcome::Opened) << path << ": " << reason;
        }
        rebuildWindowList();
    }
    settle();
    ViewWindow* first = nullptr;
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->path == files.front())
            first = view;
    ASSERT_NE(first, nullptr);
    frame->mdiArea()->setActiveSubWindow(first);
    settle();
    ASSERT_EQ(active(), first);
}

void DefinitionOracle::measure(const Measure& m) {
    ASSERT_LE(m.files.size(), static_cast<size_t>(kViewSlots) - 20)
        << "more files than views to show them";
    TagTable tags;
    std::string why;
    ASSERT_TRUE(tagFiles(m.ctagsOptions, m.files, tags, why)) << why;

    std::vector<std::string> names;
    for (const auto& [name, list] : tags)
        if (name.size() >= kShortestName &&
            std::any_of(list.begin(), list.end(), [&](const Tag& tag) {
                return m.sampledKinds.find(tag.kind) != std::string::npos;
            }))
            names.push_back(name);
    ASSERT_FALSE(names.empty());

    const auto openStart = std::chrono::steady_clock::now();
    openAll(m.files);
    if (HasFatalFailure())
        return;
    const auto lookupStart = std::chrono::steady_clock::now();

    const auto shortPath = [&](const std::string& path) {
        return path.rfind(m.shortPrefix, 0) == 0 ? path.substr(m.shortPrefix.size()) : path;
    };
    size_t right = 0, wrong = 0, notFound = 0;
    std::ostringstream misses;
    for (const std::string& name : names) {
        LookupRecord& record = lookupRecord;
        record.setWord(name);
        record.prototypeMode = 0;
        searchOpenDocuments(record);

        const bool found = record.foundPosition >= 0 && record.foundView;
        std::string file;
        if (found)
            file = record.foundView->record()->path;
        const std::vector<Tag>& list = tags[name];
        const bool isRight = found && std::any_of(list.begin(), list.end(), [&](const Tag& tag) {
                                 return m.rightKinds.find(tag.kind) != std::string::npos &&
                                        tag.file == file && tag.line == record.foundLine + 1;
                             });
        if (isRight) {
            ++right;
            continue;
        }
        ++(found ? wrong : notFound);
        misses << (found ? "wrong     " : "not-found ") << name << "  [";
        for (size_t i = 0; i < list.size(); ++i)
            misses << (i ? ", " : "") << list[i].kind << " " << shortPath(list[i].file) << ":"
                   << list[i].line;
        misses << "]";
        if (found) {
            std::string text(lineText(record.foundLine, record.foundView->editor()).view());
            if (text.size() > 160)
                text = text.substr(0, 160) + "...";
            misses << "  -> " << shortPath(file) << ":" << record.foundLine + 1 << ": " << text;
        }
        misses << "\n";
    }
    const auto end = std::chrono::steady_clock::now();
    const auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };

    const double rate = static_cast<double>(right) / static_cast<double>(names.size());
    std::cout << "[ oracle   ] " << m.label << ": " << m.files.size() << " files, " << names.size()
              << " defined names, " << names.size() << " looked up; right " << right << ", wrong "
              << wrong << ", not found " << notFound << "; rate " << rate << "; opening "
              << seconds(openStart, lookupStart) << " s, lookups " << seconds(lookupStart, end)
              << " s\n";
    if (const char* report = std::getenv("QUILLET_ORACLE_REPORT"); report && *report) {
        // The first test of the run writes the file afresh, the others add to it.
        static bool started = false;
        std::ofstream out(report, started ? std::ios::app : std::ios::trunc);
        started = true;
        out << "# " << m.label << ": right " << right << ", wrong " << wrong << ", not found "
            << notFound << " of " << names.size() << "\n"
            << misses.str();
        EXPECT_TRUE(out.good()) << "could not write " << report;
    }
    EXPECT_GE(rate, kRequiredRightRate)
        << m.label << ": " << wrong << " found elsewhere, " << notFound
        << " not found (QUILLET_ORACLE_REPORT=FILE lists them)";
}

// The glibc folders are unpacked once for the suite.
class DefinitionOracleOnGlibc : public DefinitionOracle {
protected:
    static void SetUpTestSuite() {
        unpacked_ = std::make_unique<QTemporaryDir>();
        failure_.clear();
        if (!fs::exists(kGlibcTarball)) {
            failure_ =
                std::string(kGlibcTarball) + " is missing (package glibc-source); " + kSetupHint;
            return;
        }
        QStringList arguments = {"-xJf", kGlibcTarball, "-C", unpacked_->path()};
        for (const char* folder : kGlibcUnpacked)
            arguments << QString("%1/%2").arg(kGlibcRoot, folder);
        std::string out;
        runProgram("tar", arguments, out, failure_);
    }
    static void TearDownTestSuite() { unpacked_.reset(); }

    static std::unique_ptr<QTemporaryDir> unpacked_;
    static std::string failure_;
};

std::unique_ptr<QTemporaryDir> DefinitionOracleOnGlibc::unpacked_;
std::string DefinitionOracleOnGlibc::failure_;

TEST_F(DefinitionOracleOnGlibc, CDefinitionsAsCtagsFindsThem) {
    ASSERT_TRUE(failure_.empty()) << failure_;
    const fs::path root = fs::path(unpacked_->path().toStdString()) / kGlibcRoot;
    Measure m;
    m.label = "C";
    for (const char* folder : kGlibcFolders)
        for (const std::string& file : filesIn(root / folder, {".c", ".h"}))
            m.files.push_back(file);
    size_t headers = 0;
    for (const std::string& file : filesIn("/usr/include", {".h"}))
        if (headers < kSystemHeaders && !isCppHeader(file)) {
            m.files.push_back(file);
            ++headers;
        }
    ASSERT_EQ(headers, kSystemHeaders);
    m.ctagsOptions = {"--languages=C", "--langmap=C:.c.h", "--kinds-C=defgstuv"};
    m.sampledKinds = "defgstuv";
    m.rightKinds = "defgstuv";
    m.shortPrefix = root.parent_path().string() + "/";
    measure(m);
}

TEST_F(DefinitionOracle, PythonDefinitionsAsCtagsFindsThem) {
    ASSERT_TRUE(fs::is_directory(kPythonLibrary))
        << kPythonLibrary << " is missing (package python3); " << kSetupHint;
    Measure m;
    m.label = "Python";
    for (const char* package : kPythonPackages)
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(kPythonLibrary) / package))
            if (entry.is_regular_file() && entry.path().extension() == ".py" &&
                entry.path().string().find("__pycache__") == std::string::npos)
                m.files.push_back(entry.path().string());
    std::sort(m.files.begin(), m.files.end());
    m.ctagsOptions = {"--languages=Python", "--kinds-Python=cfmv"};
    m.sampledKinds = "cfm";
    m.rightKinds = "cfmv";
    m.shortPrefix = std::string(kPythonLibrary) + "/";
    measure(m);
}

} // namespace
} // namespace q32::test
