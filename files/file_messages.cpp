/*
 * Builds the text and settings of the message boxes about files and hands them to the prompter.
 */
#include "files/file_messages.h"

#include "views/frame_services.h"

namespace q32 {
namespace {

constexpr size_t kShownNameLimit = 1000;

} // namespace

std::string fileProblemText(const std::string& path, const std::string& reason) {
    std::string name = path;
    // Longer names keep their first and last 500 bytes: a 3000-byte path becomes its first 500
    // bytes, " ... ", its last 500 bytes and " (3000 bytes)".
    if (name.size() > kShownNameLimit) {
        const size_t half = kShownNameLimit / 2;
        name = path.substr(0, half) + " ... " + path.substr(path.size() - half) + " (" +
               std::to_string(path.size()) + " bytes)";
    }
    return name + "\n\n" + reason;
}

BoxAnswer showFileProblem(const char* caption, const std::string& path, const std::string& reason,
                          BoxButtons buttons, const std::string& question) {
    MessageBox box;
    box.text = fileProblemText(path, reason);
    if (!question.empty())
        box.text += "\n\n" + question;
    box.caption = caption;
    box.icon = BoxIcon::Warning;
    box.buttons = buttons;
    return prompter().message(box);
}

BoxAnswer askAboutFile(const std::string& text) {
    MessageBox box;
    box.text = text;
    box.caption = "Quillet32";
    box.icon = BoxIcon::Question;
    box.buttons = BoxButtons::YesNo;
    // Unlike showFileProblem, this box is given the frame as its owner.
    box.owner = frameOwner();
    return prompter().message(box);
}

} // namespace q32
