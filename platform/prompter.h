// Every question, notice and dialog the user sees goes through a Prompter.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;

namespace q32 {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

struct MessageBox {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    QWidget* owner = nullptr; // null: the box has no owner
    // The button Return presses: one of `buttons`; nothing leaves the
    // toolkit's choice (Yes, or OK).
    std::optional<BoxAnswer> defaultButton;
    // Labels in place of "Yes" and "No" (UTF-8; empty: those), for a
    // question whose answers say what they do ("Save All", "Discard All").
    std::string yesLabel;
    std::string noLabel;
};

struct FileFilter {
    std::string name;    // as shown, e.g. "All Files (*.*)"
    std::string pattern; // e.g. "*"
};

struct FileDialog {
    QWidget* owner = nullptr;
    std::string caption; // UTF-8; empty: the toolkit's own ("Open", "Save As")
    std::vector<FileFilter> filters = {{"All Files (*.*)", "*"}};
    std::string initialPath;      // pre-filled name (bytes, file system encoding)
    std::string defaultExtension; // empty: a name is used as typed
    bool multipleSelection = false;
    bool mustExist = false;
    bool overwritePrompt = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual BoxAnswer message(const MessageBox& box) = 0;
    // The chosen files in the dialog's order, or nothing when cancelled.
    virtual std::optional<std::vector<std::string>> openFileNames(const FileDialog& dialog) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialog& dialog) = 0;
    // Runs a modal dialog and returns its result code.
    virtual int runDialog(QDialog& dialog) = 0;
};

// The real one: QMessageBox, QFileDialog and QDialog::exec.
class QtPrompter : public Prompter {
public:
    // The box as shown: wide enough for its caption on the window's title
    // bar, however short its text ("Not found").
    static std::unique_ptr<QMessageBox> makeBox(const MessageBox& box);
    BoxAnswer message(const MessageBox& box) override;
    std::optional<std::vector<std::string>> openFileNames(const FileDialog& dialog) override;
    std::optional<std::string> saveFileName(const FileDialog& dialog) override;
    int runDialog(QDialog& dialog) override;
};

// The process-wide prompter; the frame installs one at start.
Prompter& prompter();
void setPrompter(Prompter* p);
// Called each time prompter() is asked for, before the box or dialog shows:
// the frame brings what is behind it up to date (null: nothing to do).
void setBeforePrompting(void (*hook)());

// A notice through the prompter: warning icon, OK.
void showWarning(const std::string& text, QWidget* owner, const char* caption = "Quillet32");

} // namespace q32
