#include "files/interrupted_saves.h"

#include "files/file_messages.h"
#include "platform/kept_copies.h"
#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/frame_services.h"

#include <set>
#include <vector>

namespace q32 {
namespace {

bool questionsAllowed = true;
// Copies the user put off with Cancel: not asked about again in this run.
std::set<std::string> putOff;

// Asks about each copy found (of the files onlyOf names, when it names any).
void offer(const std::vector<std::string>& onlyOf) {
    if (!questionsAllowed)
        return;
    // A question's own event loop may open a file, which asks again.
    static bool asking = false;
    if (asking)
        return;
    asking = true;
    for (const KeptCopy& copy : findInterruptedSaves(onlyOf)) {
        if (putOff.count(copy.copyPath))
            continue;
        MessageBox box;
        box.text = "The last save of " + copy.target +
                   " was interrupted and the file may be damaged. Restore the copy of its old "
                   "contents?";
        box.caption = "Quillet32";
        box.icon = BoxIcon::Warning;
        box.buttons = BoxButtons::YesNoCancel;
        box.owner = frameOwner();
        switch (prompter().message(box)) {
        case BoxAnswer::Yes: {
            const SaveResult restored = restoreKeptCopy(copy);
            if (restored.ok) {
                if (frameWindow)
                    frameWindow->setStatus("Restored...", copy.target);
            } else {
                std::string reason = restored.error;
                if (!reason.empty() && reason.back() != '.')
                    reason += '.';
                showFileProblem("Could not restore", copy.target,
                                reason + " The copy of its old contents stays in " + copy.copyPath +
                                    ".");
            }
            break;
        }
        case BoxAnswer::No:
            dropKeptCopy(copy);
            break;
        default:
            putOff.insert(copy.copyPath);
            break;
        }
    }
    asking = false;
}

} // namespace

void repairInterruptedSaves() {
    offer({});
}

void repairInterruptedSavesOf(const std::string& path) {
    offer({inspectSaveTarget(path).path, path});
}

void allowRepairQuestions(bool allowed) {
    questionsAllowed = allowed;
}

} // namespace q32
