// What the modules below the frame need of it: the owner of their boxes and
// dialogs, the menu's check marks, the status bar, the window list, the rule
// for which view is active, and the saving a closing view asks for (saving
// is the files' business, above the views). The frame implements this and
// registers itself as `frameWindow`; without a frame (tools, pure tests) it
// is null.
#pragma once

#include <string>

class QWidget;

namespace q32 {

class MenuBar;
class ViewWindow;
struct DocumentRecord;

class FrameServices {
public:
    // The window that owns message boxes and dialogs.
    virtual QWidget* ownerWidget() = 0;
    virtual MenuBar& menus() = 0;

    // Status bar: part 0 a short label, part 1 the detail, part 2 the
    // active view's caret as line and column (1-based; a line below 1 shows
    // nothing).
    // A message about the active view or its file: it goes when another
    // view becomes active or this one closes. A global one (about the
    // editor itself, or many files) stays until the next message.
    virtual void setStatus(const std::string& label, const std::string& detail) = 0;
    virtual void setGlobalStatus(const std::string& label, const std::string& detail) = 0;
    virtual std::string statusText(int part) const = 0;
    virtual void showCaretPosition(long line, long column) = 0;

    // The window list: rebuilt when files come and go, checks refreshed when
    // the active file changes, one button relabelled when its file changes
    // (saved, modified, renamed).
    virtual void updateWindowList() = 0;
    virtual void updateWindowListChecks() = 0;
    virtual void updateWindowListEntry(const DocumentRecord* record) = 0;

    // Menu enable state that follows view activation.
    virtual void setViewMenusEnabled(bool enabled) = 0;

    // The view that has the keyboard; null when none is active.
    virtual ViewWindow* activeViewWindow() const = 0;
    // A view is about to close or be minimised; activations the MDI area makes
    // meanwhile are not the user's and are ignored.
    virtual void viewLeaving(ViewWindow* view) = 0;
    // The view has closed or been minimised: the view active before it, if
    // one is still shown, becomes active again.
    virtual void viewLeft(ViewWindow* view) = 0;

    // Views opened together (see ViewBatch): between beginViewBatch and the
    // matching endViewBatch each new view becomes the active view for the
    // frame at once (activateInBatch), and the MDI area activates the last
    // of them, giving it the keyboard, as the outermost batch ends. Views
    // follow the area's size (their share of it) as the batch ends too.
    virtual void beginViewBatch() = 0;
    virtual void endViewBatch() = 0;
    virtual bool inViewBatch() const = 0;
    virtual void activateInBatch(ViewWindow* view) = 0;

    // Zooms `steps` of the Zoom menu's choices larger (positive) or smaller,
    // as choosing the entry would; at either end of the menu it stays.
    virtual void stepZoom(int steps) = 0;

    // The user answered Yes to saving the changes of a view that is closing:
    // saves its file as Save does, asking for a name when it has none. False
    // when the file was not saved, and the view stays open.
    virtual bool saveBeforeClose(ViewWindow* view) = 0;

protected:
    ~FrameServices() = default;
};

// The owner for boxes and dialogs: the frame's window, or none.
QWidget* frameOwner();

} // namespace q32
