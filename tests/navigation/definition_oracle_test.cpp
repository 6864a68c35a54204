// Definition lookup (F4) measured against Universal Ctags on real code from
// this machine, code base by code base: C (glibc with system headers, the
// Linux kernel, binutils), C++ (libstdc++, gdb), Java (the JDK's java.util),
// JavaScript (npm packages installed for the test), PHP (Symfony) and Python
// (the standard library). Each code base's files are opened, the first one
// active as with --lookup; ctags tags the same files; every name ctags says
// is defined there is looked up, and a lookup is right when it lands on a
// line where ctags puts a definition of that name (any of them, in any file).
// Every definition the lookup lists (as --all shows them) is compared with
// ctags's places of the name too: recall is the share of ctags's places
// listed, precision the share of listed places that are ctags's.
//
// Some code bases are the ones the lookup is tuned on; the others are kept
// aside, to tell how it does on code nobody looked at while tuning it.
//
// With QUILLET_ORACLE_REPORT naming a file, every miss is written there, code
// base by code base: the name, ctags's definitions of it, and what the lookup
// found; then the places --all leaves out or lists wrongly. The first code
// base measured in a run of the test program writes the file afresh, so run
// the program itself (not ctest, which runs each code base in a process of
// its own) to have them all:
//   QUILLET_ORACLE_REPORT=misses.txt test_navigation --gtest_filter='CodeBases/DefinitionOracle.*'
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
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace q32::test {
namespace {

namespace fs = std::filesystem;

// What the lookup is to reach everywhere: the first place found right, and
// of --all's list, the share of the definitions listed (recall) and the share
// of listed places that are definitions (precision).
constexpr double kTargetRightRate = 0.99;
constexpr double kTargetRecall = 0.97;
constexpr double kTargetPrecision = 0.95;
constexpr size_t kShortestName = 2;

constexpr const char* kSetupHint =
    "bash scripts/setup.sh installs universal-ctags, the source packages, npm and python3";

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
    if (!process.waitForStarted(10000) || !process.waitForFinished(300000)) {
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

// The files with these extensions in `folder`, by path; with `below`, those
// of its sub-folders too, but for sub-folders named in `skipped`.
std::vector<std::string> filesIn(const fs::path& folder, const std::set<std::string>& extensions,
                                 bool below, const std::set<std::string>& skipped) {
    std::vector<std::string> files;
    const auto take = [&](const fs::directory_entry& entry) {
        // Minified copies (x.min.js) stay out: they repeat a file in one line.
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) &&
            entry.path().stem().extension() != ".min")
            files.push_back(entry.path().string());
    };
    if (below) {
        for (auto it = fs::recursive_directory_iterator(folder);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && skipped.count(it->path().filename().string()))
                it.disable_recursion_pending();
            else
                take(*it);
        }
    } else {
        for (const auto& entry : fs::directory_iterator(folder))
            take(entry);
    }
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

// The first top-level system headers that are C, after glibc's files.
constexpr size_t kSystemHeaders = 50;
std::string addSystemHeaders(const fs::path&, std::vector<std::string>& files) {
    size_t headers = 0;
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator("/usr/include"))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            all.push_back(entry.path().string());
    std::sort(all.begin(), all.end());
    for (const std::string& file : all)
        if (headers < kSystemHeaders && !isCppHeader(file)) {
            files.push_back(file);
            ++headers;
        }
    return headers == kSystemHeaders ? std::string() : "too few C headers in /usr/include";
}

// The kernel's headers that at least three of the files already taken
// include directly (#include <linux/...> or <net/...>), by path.
constexpr size_t kKernelHeaderUsers = 3;
std::string addIncludedKernelHeaders(const fs::path& root, std::vector<std::string>& files) {
    static const std::regex include(R"(^#\s*include\s*<((linux|net)/[^>]+)>)");
    std::map<std::string, size_t> users;
    for (const std::string& file : files) {
        std::set<std::string> included;
        std::ifstream in(file);
        std::smatch match;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#", 0) == 0 && std::regex_search(line, match, include))
                included.insert(match[1].str());
        for (const std::string& header : included)
            ++users[header];
    }
    for (const auto& [header, count] : users) {
        const fs::path path = root / "include" / header;
        if (count >= kKernelHeaderUsers && fs::is_regular_file(path))
            files.push_back(path.string());
    }
    return {};
}

// Where a code base's files come from.
enum class Source {
    Installed, // a folder a package installed
    Tarball,   // some folders of a .tar.xz a package installed, unpacked for the test
    Zip,       // some of a .zip a package installed, unpacked for the test
    Npm,       // npm packages installed for the test from package.json and package-lock.json
};

struct CodeBase {
    std::string id;     // the test's name
    std::string label;  // in the printed lines and the report
    bool tuned = false; // the lookup is tuned on it (else it is kept aside)
    Source source = Source::Installed;
    // The installed folder, the archive, or the folder under this test's
    // folder holding package.json and package-lock.json.
    std::string from;
    std::string package;              // the Debian package bringing it, for the messages
    std::vector<std::string> members; // what is unpacked from the archive
    std::string root;                 // the folder the others are in, from where things are
    // Folders whose files are opened, in this order; "x/..." takes the files
    // of x's sub-folders too, but for the sub-folders named in `skipped`.
    std::vector<std::string> folders;
    std::set<std::string> extensions;
    std::set<std::string> skipped;
    // Adds files after those of the folders, or says why it could not.
    std::string (*moreFiles)(const fs::path& root, std::vector<std::string>& files) = nullptr;
    QStringList ctagsOptions;
    std::string sampledKinds; // names defined as one of these are looked up
    std::string rightKinds;   // ctags's places of the name of one of these count
    size_t allStep = 1;       // --all is measured on every allStep-th name
};

// Today's floors, which each code base's figures must not fall below: the
// first place right, then --all's recall and precision. Where the lookup
// already reaches the targets the floor is the target; elsewhere it is what
// the lookup measured less about a point, so that a
// regression shows; those are raised as the lookup improves.
struct Floors {
    double right, recall, precision;
};
const std::map<std::string, Floors> kFloors = {
    {"GlibcC", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"LinuxKernelC", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"BinutilsC", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"LibstdcxxCpp", {kTargetRightRate, 0.92, 0.89}},
    {"GdbCpp", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"JavaUtil", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"JavaUtilConcurrent", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"ExpressJs", {0.95, 0.88, 0.93}},
    {"AxiosJs", {0.94, 0.92, 0.92}},
    {"MomentJs", {0.96, 0.94, kTargetPrecision}},
    {"SymfonyConsolePhp", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"SymfonyKernelPhp", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"StdlibPython", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
    {"MoreStdlibPython", {kTargetRightRate, kTargetRecall, kTargetPrecision}},
};

// gtest names the tests after the code bases.
void PrintTo(const CodeBase& base, std::ostream* out) {
    *out << base.id;
}

const std::set<std::string> kCExtensions = {".c", ".h"};
const std::set<std::string> kJsExtensions = {".js", ".mjs", ".cjs"};
// Tests, bundles and minified copies of JavaScript packages stay out, and
// the links npm makes to their programs.
const std::set<std::string> kJsSkipped = {".bin", "test", "tests", "dist", "min"};

// The kinds of "functions, classes, methods, structs, enumerators, typedefs,
// macros, globals, fields and members" in each language. glibc's measure
// leaves structure members out; the others take them.
std::vector<CodeBase> codeBases() {
    std::vector<CodeBase> bases;
    CodeBase b;

    // C. glibc: three library folders (nss's modules stay out) and the first
    // system headers; a little under 380 files.
    b = {};
    b.id = "GlibcC";
    b.label = "C glibc string, malloc, nss + system headers";
    b.tuned = true;
    b.source = Source::Tarball;
    b.from = "/usr/src/glibc/glibc-2.36.tar.xz";
    b.package = "glibc-source";
    b.members = {"glibc-2.36/string", "glibc-2.36/malloc", "glibc-2.36/nss"};
    b.root = "glibc-2.36";
    b.folders = {"string", "string/bits", "malloc", "nss"};
    b.extensions = kCExtensions;
    b.moreFiles = addSystemHeaders;
    b.ctagsOptions = {"--languages=C", "--langmap=C:.c.h", "--kinds-C=defgstuv"};
    b.sampledKinds = b.rightKinds = "defgstuv";
    bases.push_back(b);

    // The kernel: the scheduler, ext4 and IPv4, with the headers they share.
    b = {};
    b.id = "LinuxKernelC";
    b.label = "C Linux kernel/sched, fs/ext4, net/ipv4 + shared headers";
    b.source = Source::Tarball;
    b.from = "/usr/src/linux-source-6.1.tar.xz";
    b.package = "linux-source-6.1";
    b.members = {"linux-source-6.1/kernel/sched", "linux-source-6.1/fs/ext4",
                 "linux-source-6.1/net/ipv4", "linux-source-6.1/include/linux",
                 "linux-source-6.1/include/net"};
    b.root = "linux-source-6.1";
    b.folders = {"kernel/sched", "fs/ext4", "net/ipv4"};
    b.extensions = kCExtensions;
    b.moreFiles = addIncludedKernelHeaders;
    b.ctagsOptions = {"--languages=C", "--langmap=C:.c.h", "--kinds-C=defgmstuv"};
    b.sampledKinds = b.rightKinds = "defgmstuv";
    bases.push_back(b);

    // GNU style: binutils' programs and the assembler (not its targets).
    b = {};
    b.id = "BinutilsC";
    b.label = "C binutils/binutils, gas";
    b.source = Source::Tarball;
    b.from = "/usr/src/binutils/binutils-2.40.tar.xz";
    b.package = "binutils-source";
    b.members = {"binutils-2.40/binutils", "binutils-2.40/gas/*.[ch]"};
    b.root = "binutils-2.40";
    b.folders = {"binutils", "gas"};
    b.extensions = kCExtensions;
    b.ctagsOptions = {"--languages=C", "--langmap=C:.c.h", "--kinds-C=defgmstuv"};
    b.sampledKinds = b.rightKinds = "defgmstuv";
    bases.push_back(b);

    // C++. libstdc++: the headers of <bits/...> and the library's sources.
    b = {};
    b.id = "LibstdcxxCpp";
    b.label = "C++ libstdc++ include/bits, src/c++98, c++11, c++17";
    b.tuned = true;
    b.source = Source::Tarball;
    b.from = "/usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz";
    b.package = "gcc-12-source";
    b.members = {"gcc-12.2.0/libstdc++-v3/include/bits", "gcc-12.2.0/libstdc++-v3/src/c++98",
                 "gcc-12.2.0/libstdc++-v3/src/c++11", "gcc-12.2.0/libstdc++-v3/src/c++17"};
    b.root = "gcc-12.2.0/libstdc++-v3";
    b.folders = {"include/bits", "src/c++98", "src/c++11", "src/c++17"};
    b.extensions = {".h", ".tcc", ".cc"};
    b.ctagsOptions = {"--languages=C++", "--langmap=C++:.h.tcc.cc", "--kinds-C++=cdefgmnstuv"};
    b.sampledKinds = "cdefgmstuv";
    b.rightKinds = "cdefgmnstuv";
    bases.push_back(b);

    // gdb, C++ in GNU style, most of it in .c files.
    b = {};
    b.id = "GdbCpp";
    b.label = "C++ gdb dwarf2, python, mi, cli (.c) + gdbsupport";
    b.source = Source::Tarball;
    b.from = "/usr/src/gdb.tar.xz";
    b.package = "gdb-source";
    b.members = {"gdb/gdb/dwarf2", "gdb/gdb/python", "gdb/gdb/mi", "gdb/gdb/cli", "gdb/gdbsupport"};
    b.root = "gdb";
    b.folders = {"gdb/dwarf2", "gdb/python", "gdb/mi", "gdb/cli", "gdbsupport"};
    b.extensions = {".c", ".cc", ".h"};
    b.ctagsOptions = {"--languages=C++", "--langmap=C++:.c.cc.h", "--kinds-C++=cdefgmnstuv"};
    b.sampledKinds = "cdefgmstuv";
    b.rightKinds = "cdefgmnstuv";
    bases.push_back(b);

    // Java: java.util, then its concurrency packages.
    const std::string jdk = "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip";
    b = {};
    b.id = "JavaUtil";
    b.label = "Java java.util";
    b.tuned = true;
    b.source = Source::Zip;
    b.from = jdk;
    b.package = "openjdk-17-source";
    b.members = {"java.base/java/util/*"};
    b.root = "java.base/java/util";
    b.folders = {""};
    b.extensions = {".java"};
    b.ctagsOptions = {"--languages=Java", "--kinds-Java=acefgim"};
    b.sampledKinds = b.rightKinds = "acefgim";
    bases.push_back(b);

    b.id = "JavaUtilConcurrent";
    b.label = "Java java.util.concurrent, .atomic, .locks";
    b.tuned = false;
    b.members = {"java.base/java/util/concurrent/*"};
    b.folders = {"concurrent", "concurrent/atomic", "concurrent/locks"};
    bases.push_back(b);

    // JavaScript from npm, each with the packages it brings.
    b = {};
    b.id = "ExpressJs";
    b.label = "JavaScript express 4 and its dependencies (CommonJS)";
    b.tuned = true;
    b.source = Source::Npm;
    b.from = "express";
    b.root = "node_modules";
    b.folders = {"..."};
    b.extensions = kJsExtensions;
    b.skipped = kJsSkipped;
    b.ctagsOptions = {"--languages=JavaScript", "--kinds-JavaScript=CGMScfgmpv"};
    b.sampledKinds = "CGMScfgmv";
    b.rightKinds = "CGMScfgmpv";
    bases.push_back(b);

    b.id = "AxiosJs";
    b.label = "JavaScript axios 1 and its dependencies (modules, classes)";
    b.tuned = false;
    b.from = "axios";
    bases.push_back(b);

    b.id = "MomentJs";
    b.label = "JavaScript moment 2 sources (modules, functions)";
    b.from = "moment";
    b.root = "node_modules/moment/src";
    b.folders = {"", "lib/..."};
    bases.push_back(b);

    // PHP: Symfony's components.
    b = {};
    b.id = "SymfonyConsolePhp";
    b.label = "PHP Symfony Console, HttpFoundation";
    b.tuned = true;
    b.source = Source::Installed;
    b.from = "/usr/share/php/Symfony/Component";
    b.package = "php-symfony-console, php-symfony-http-foundation";
    b.folders = {"Console/...", "HttpFoundation/..."};
    b.extensions = {".php"};
    b.ctagsOptions = {"--languages=PHP", "--kinds-PHP=cdfitv"};
    b.sampledKinds = b.rightKinds = "cdfitv";
    bases.push_back(b);

    b.id = "SymfonyKernelPhp";
    b.label = "PHP Symfony HttpKernel, EventDispatcher, ErrorHandler";
    b.tuned = false;
    b.package = "php-symfony-http-kernel";
    b.folders = {"HttpKernel/...", "EventDispatcher/...", "ErrorHandler/..."};
    bases.push_back(b);

    // Python's standard library.
    b = {};
    b.id = "StdlibPython";
    b.label = "Python asyncio, email, json";
    b.tuned = true;
    b.source = Source::Installed;
    b.from = "/usr/lib/python3.11";
    b.package = "python3";
    b.folders = {"asyncio/...", "email/...", "json/..."};
    b.extensions = {".py"};
    b.skipped = {"__pycache__"};
    b.ctagsOptions = {"--languages=Python", "--kinds-Python=cfmv"};
    b.sampledKinds = "cfm";
    b.rightKinds = "cfmv";
    bases.push_back(b);

    b.id = "MoreStdlibPython";
    b.label = "Python http, unittest, importlib, xml, logging, concurrent";
    b.tuned = false;
    b.folders = {"http/...", "unittest/...", "importlib/...",
                 "xml/...",  "logging/...",  "concurrent/..."};
    bases.push_back(b);
    return bases;
}

// Only names the lookup could be asked for: words of letters, digits, _ and $.
bool isWord(const std::string& name) {
    return name.size() >= kShortestName && std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
           });
}

class DefinitionOracle : public LookupFixture, public ::testing::WithParamInterface<CodeBase> {
protected:
    // Unpacks or installs the code base when it must be; its root folder.
    bool prepare(const CodeBase& base, fs::path& root, std::string& why);
    void measure(const CodeBase& base, const std::vector<std::string>& files,
                 const std::string& shortPrefix);

    QTemporaryDir unpacked_;

private:
    // Opens the files in order, together as the command line's files are
    // opened, and makes the first one active as --lookup does.
    void openAll(const std::vector<std::string>& files);
};

bool DefinitionOracle::prepare(const CodeBase& base, fs::path& root, std::string& why) {
    const fs::path here = unpacked_.path().toStdString();
    std::string out;
    switch (base.source) {
    case Source::Installed:
        root = base.root.empty() ? fs::path(base.from) : fs::path(base.from) / base.root;
        if (!fs::is_directory(root)) {
            why = root.string() + " is missing (package " + base.package + "); " + kSetupHint;
            return false;
        }
        return true;
    case Source::Tarball:
    case Source::Zip: {
        if (!fs::exists(base.from)) {
            why = base.from + " is missing (package " + base.package + "); " + kSetupHint;
            return false;
        }
        QStringList arguments;
        if (base.source == Source::Tarball)
            arguments = {"-xJf", QString::fromStdString(base.from), "-C", unpacked_.path(),
                         "--wildcards"};
        else
            arguments = {"-q", "-o", QString::fromStdString(base.from)};
        for (const std::string& member : base.members)
            arguments << QString::fromStdString(member);
        if (base.source == Source::Zip)
            arguments << "-d" << unpacked_.path();
        if (!runProgram(base.source == Source::Tarball ? "tar" : "unzip", arguments, out, why))
            return false;
        root = here / base.root;
        return true;
    }
    case Source::Npm: {
        const fs::path set = fs::path(QUILLET_TESTS_DIR) / "navigation" / "oracle_npm" / base.from;
        for (const char* file : {"package.json", "package-lock.json"})
            fs::copy_file(set / file, here / file);
        const QString npm = QStandardPaths::findExecutable("npm");
        if (npm.isEmpty()) {
            why = std::string("npm is not installed; ") + kSetupHint;
            return false;
        }
        if (!runProgram(npm,
                        {"ci", "--prefix", unpacked_.path(), "--no-audit", "--no-fund",
                         "--ignore-scripts", "--fetch-retries=1"},
                        out, why)) {
            why = "could not install the npm packages of " + set.string() +
                  " (is the npm registry reachable?): " + why;
            return false;
        }
        root = here / base.root;
        return true;
    }
    }
    return false;
}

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

void DefinitionOracle::measure(const CodeBase& base, const std::vector<std::string>& files,
                               const std::string& shortPrefix) {
    ASSERT_LE(files.size(), static_cast<size_t>(kViewSlots) - 20)
        << "more files than views to show them";
    const auto tagStart = std::chrono::steady_clock::now();
    TagTable tags;
    std::string why;
    ASSERT_TRUE(tagFiles(base.ctagsOptions, files, tags, why)) << why;

    std::vector<std::string> names;
    for (const auto& [name, list] : tags)
        if (isWord(name) && std::any_of(list.begin(), list.end(), [&](const Tag& tag) {
                return base.sampledKinds.find(tag.kind) != std::string::npos;
            }))
            names.push_back(name);
    ASSERT_FALSE(names.empty());

    const auto openStart = std::chrono::steady_clock::now();
    openAll(files);
    if (HasFatalFailure())
        return;
    const auto lookupStart = std::chrono::steady_clock::now();

    const auto shortPath = [&](const std::string& path) {
        return path.rfind(shortPrefix, 0) == 0 ? path.substr(shortPrefix.size()) : path;
    };
    using Place = std::pair<std::string, int>; // file, 1-based line
    const auto placesText = [&](const std::vector<Place>& places) {
        std::string text;
        for (const auto& [file, line] : places)
            text += (text.empty() ? "" : ", ") + shortPath(file) + ":" + std::to_string(line);
        return text;
    };

    // The first place found.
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
                                 return base.rightKinds.find(tag.kind) != std::string::npos &&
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
    const auto allStart = std::chrono::steady_clock::now();

    // Every place listed, on every allStep-th name.
    size_t allNames = 0, placesListed = 0, definitionsListed = 0, definitions = 0,
           listedDefinitions = 0;
    std::ostringstream allMisses;
    for (size_t i = 0; i < names.size(); i += base.allStep) {
        const std::string& name = names[i];
        ++allNames;
        LookupRecord& record = lookupRecord;
        record.setWord(name);
        record.prototypeMode = 0;
        std::set<Place> listed;
        for (const FoundDefinition& found : findDefinitions(record, ScanMethod::Direct, nullptr))
            if (found.view && found.view->record())
                listed.insert({found.view->record()->path, static_cast<int>(found.line) + 1});
        std::set<Place> places;
        for (const Tag& tag : tags[name])
            if (base.rightKinds.find(tag.kind) != std::string::npos)
                places.insert({tag.file, tag.line});
        std::vector<Place> unlisted, extra;
        for (const Place& place : places)
            if (listed.count(place))
                ++listedDefinitions;
            else
                unlisted.push_back(place);
        for (const Place& place : listed)
            if (places.count(place))
                ++definitionsListed;
            else
                extra.push_back(place);
        definitions += places.size();
        placesListed += listed.size();
        if (!unlisted.empty() || !extra.empty()) {
            allMisses << "all       " << name;
            if (!unlisted.empty())
                allMisses << "  unlisted [" << placesText(unlisted) << "]";
            if (!extra.empty())
                allMisses << "  extra [" << placesText(extra) << "]";
            allMisses << "\n";
        }
    }
    const auto end = std::chrono::steady_clock::now();
    const auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const auto share = [](size_t part, size_t whole) {
        return whole ? static_cast<double>(part) / static_cast<double>(whole) : 1.0;
    };

    const double rate = share(right, names.size());
    const double recall = share(listedDefinitions, definitions);
    const double precision = share(definitionsListed, placesListed);
    std::ostringstream sample;
    if (base.allStep > 1)
        sample << " (every " << base.allStep << "th name)";
    std::cout << "[ oracle   ] " << base.label << " (" << (base.tuned ? "tuned" : "aside")
              << "): " << files.size() << " files, " << names.size()
              << " defined names looked up; right " << right << ", wrong " << wrong
              << ", not found " << notFound << "; rate " << rate << "; --all on " << allNames
              << " names" << sample.str() << ": recall " << recall << " (" << listedDefinitions
              << "/" << definitions << "), precision " << precision << " (" << definitionsListed
              << "/" << placesListed << "); tagging " << seconds(tagStart, openStart)
              << " s, opening " << seconds(openStart, lookupStart) << " s, lookups "
              << seconds(lookupStart, allStart) << " s, --all " << seconds(allStart, end) << " s\n";
    if (const char* report = std::getenv("QUILLET_ORACLE_REPORT"); report && *report) {
        // The first code base of the run writes the file afresh, the others add to it.
        static bool started = false;
        std::ofstream out(report, started ? std::ios::app : std::ios::trunc);
        started = true;
        out << "# " << base.label << " (" << (base.tuned ? "tuned" : "aside") << "): right "
            << right << ", wrong " << wrong << ", not found " << notFound << " of " << names.size()
            << "\n"
            << misses.str() << "# " << base.label << ", --all: recall " << recall << ", precision "
            << precision << " on " << allNames << " names" << sample.str() << "\n"
            << allMisses.str();
        EXPECT_TRUE(out.good()) << "could not write " << report;
    }
    const auto floors = kFloors.find(base.id);
    ASSERT_NE(floors, kFloors.end()) << base.id << " has no floors";
    EXPECT_GE(rate, floors->second.right)
        << base.label << ": " << wrong << " found elsewhere, " << notFound
        << " not found (QUILLET_ORACLE_REPORT=FILE lists them)";
    EXPECT_GE(recall, floors->second.recall)
        << base.label << ": --all leaves out " << definitions - listedDefinitions << " definitions";
    EXPECT_GE(precision, floors->second.precision)
        << base.label << ": --all lists " << placesListed - definitionsListed
        << " places that are no definitions";
}

TEST_P(DefinitionOracle, DefinitionsAsCtagsFindsThem) {
    const CodeBase& base = GetParam();
    ASSERT_TRUE(unpacked_.isValid());
    const auto start = std::chrono::steady_clock::now();
    fs::path root;
    std::string why;
    ASSERT_TRUE(prepare(base, root, why)) << why;
    std::vector<std::string> files;
    for (const std::string& folder : base.folders) {
        const bool below = folder == "..." ||
                           (folder.size() > 4 && folder.compare(folder.size() - 4, 4, "/...") == 0);
        const std::string name =
            below ? folder.substr(0, folder.size() - std::min<size_t>(folder.size(), 4)) : folder;
        const fs::path path = root / name;
        ASSERT_TRUE(fs::is_directory(path)) << path << " is missing";
        for (const std::string& file : filesIn(path, base.extensions, below, base.skipped))
            files.push_back(file);
    }
    if (base.moreFiles) {
        why = base.moreFiles(root, files);
        ASSERT_TRUE(why.empty()) << why;
    }
    ASSERT_FALSE(files.empty());
    std::cout << "[ oracle   ] " << base.label << ": ready in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
    std::string prefix = root.string() + "/";
    measure(base, files, prefix);
}

INSTANTIATE_TEST_SUITE_P(CodeBases, DefinitionOracle, ::testing::ValuesIn(codeBases()),
                         [](const ::testing::TestParamInfo<CodeBase>& info) {
                             return info.param.id;
                         });

} // namespace
} // namespace q32::test
