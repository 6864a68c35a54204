#include "platform/editor.h"

#include <QAccessible>

#include <algorithm>
#include <vector>

namespace q32 {
namespace {

std::vector<Editor*>& liveEditors() {
    static std::vector<Editor*> editors;
    return editors;
}

class AccessibilityWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool) override { Editor::updateAllModificationMasks(); }
};

void watchAccessibility() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        static AccessibilityWatch watch;
        QAccessible::installActivationObserver(&watch);
    }
}

} // namespace

Editor::Editor(QWidget* parent) : QsciScintillaBase(parent) {
    watchAccessibility();
    liveEditors().push_back(this);
    updateModificationMask();
}

Editor::~Editor() {
    auto& editors = liveEditors();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

std::string Editor::text() const {
    const long n = length();
    std::string bytes(static_cast<size_t>(n) + 1, '\0');
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(n + 1), bytes.data());
    bytes.resize(static_cast<size_t>(n));
    return bytes;
}

std::string_view Editor::characters() const {
    const auto* bytes = reinterpret_cast<const char*>(send(SCI_GETCHARACTERPOINTER));
    return {bytes ? bytes : "", static_cast<size_t>(length())};
}

std::string Editor::textRange(long start, long end) const {
    start = std::max(0L, start);
    end = std::min(end, length());
    if (end <= start)
        return {};
    std::string bytes(static_cast<size_t>(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.resize(static_cast<size_t>(end - start));
    return bytes;
}

void Editor::addText(std::string_view bytes) {
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                  const_cast<char*>(bytes.data()));
}

void Editor::appendText(std::string_view bytes) {
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                  const_cast<char*>(bytes.data()));
}

void* Editor::useNewDocument(int options) {
    void* doc = reinterpret_cast<void*>(send(SCI_CREATEDOCUMENT, 0, options));
    if (!doc)
        return docPointer();
    setDocPointer(doc);
    sendPtr(SCI_RELEASEDOCUMENT, 0, doc); // the editor holds it now
    return doc;
}

void Editor::loadText(std::string_view bytes) {
    const bool collecting = send(SCI_GETUNDOCOLLECTION) != 0;
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size()) + 1);
    addText(bytes);
    send(SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
}

void Editor::setDocPointer(void* doc) {
    SendScintilla(SCI_SETDOCPOINTER, 0UL, doc);
    // The document change resets the mask to the component's default.
    updateModificationMask();
}

void Editor::updateModificationMask() {
    // The mask is tested against the whole modification type, so leaving
    // out the insert and delete bits is not enough: a change also carries
    // "performed by the user/undo/redo" bits. Nothing in the program listens
    // to modification events, so they are all left out.
    const unsigned long mask = QAccessible::isActive() ? SC_MODEVENTMASKALL : 0;
    send(SCI_SETMODEVENTMASK, mask);
}

void Editor::updateAllModificationMasks() {
    for (Editor* editor : liveEditors())
        editor->updateModificationMask();
}

} // namespace q32
