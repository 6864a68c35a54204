#include "app/window_list.h"

#include "app/frame_window.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace q32 {

WindowListStrip::WindowListStrip(QWidget* parent) : QWidget(parent) {}

void WindowListStrip::clear() {
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        delete *it;
    buttons_.clear();
}

void WindowListStrip::addButton(int number, const std::string& path, bool modified) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    // A button selects its file directly, so that buttons past the hundredth
    // never turn into other commands.
    connect(b, &QToolButton::clicked, this, [number] {
        selectWindowListEntry(number);
        refreshWindowListChecks();
    });
    b->show();
    if (static_cast<int>(buttons_.size()) <= number)
        buttons_.resize(static_cast<size_t>(number) + 1, nullptr);
    buttons_[static_cast<size_t>(number)] = b;
    setButtonState(number, path, modified);
}

void WindowListStrip::setButtonState(int number, const std::string& path, bool modified) {
    QToolButton* b = button(number);
    if (!b)
        return;
    // "*" after the name while the file has unsaved changes.
    QString label = QFile::decodeName(
        QByteArray::fromStdString(windowListLabel(number + 1, path) + (modified ? "*" : "")));
    label.replace(QLatin1Char('&'), QStringLiteral("&&")); // a file name holds no mnemonic
    if (b->text() != label)
        b->setText(label);
    // The full path tells apart two files of one name from different folders.
    const QString tip = path.empty() ? QStringLiteral("[Untitled]")
                                     : QFile::decodeName(QByteArray::fromStdString(path));
    if (b->toolTip() != tip)
        b->setToolTip(tip);
}

QToolButton* WindowListStrip::button(int number) const {
    return number >= 0 && number < buttonCount() ? buttons_[static_cast<size_t>(number)] : nullptr;
}

int WindowListStrip::rowHeight() const {
    static const int height = [] {
        QToolButton probe;
        probe.setToolButtonStyle(Qt::ToolButtonTextOnly);
        probe.setText(QStringLiteral("1: x"));
        return probe.sizeHint().height();
    }();
    return height;
}

int WindowListStrip::arrange(int width) {
    // Like a toolbar, the strip keeps one row even with no buttons, so that
    // the first file listed does not push the views down.
    int x = 0, y = 0, rowHeight = buttons_.empty() ? this->rowHeight() : 0;
    for (QToolButton* b : buttons_) {
        if (!b)
            continue;
        const QSize size = b->sizeHint();
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        b->setGeometry(x, y, size.width(), size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

std::string listedPath(const DocumentRecord& record) {
    if (record.path.empty() && !record.recoveredFrom.empty())
        return record.recoveredFrom + " (recovered)";
    return record.path;
}

std::string windowListLabel(int number, const std::string& path) {
    std::string name = path.empty() ? std::string("[Untitled]") : path.substr(path.rfind('/') + 1);
    return std::to_string(number) + ": " + name;
}

void rebuildWindowList() {
    for (ViewWindow* view : ViewTable)
        if (view && view->record())
            view->record()->listedMark = 0;
    if (!frameWindow)
        return;
    WindowListStrip* strip = theFrame()->windowList();
    strip->clear();
    int next = 0;
    for (ViewWindow* view : ViewTable) {
        DocumentRecord* record = view ? view->record() : nullptr;
        if (!record || record->listedMark)
            continue;
        record->listedMark = 1;
        strip->addButton(next, listedPath(*record), record->modified != 0);
        record->windowNumber = next;
        ++next;
    }
    theFrame()->layoutFrame();
    refreshWindowListChecks();
}

void refreshWindowListChecks() {
    if (!frameWindow)
        return;
    WindowListStrip* strip = theFrame()->windowList();
    ViewWindow* active = activeView();
    const DocumentRecord* current = active ? active->record() : nullptr;
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record())
            continue;
        if (QToolButton* b = strip->button(view->record()->windowNumber)) {
            const bool wanted = view->record() == current;
            if (b->isChecked() != wanted)
                b->setChecked(wanted);
        }
    }
    // The active file's button scrolls into sight.
    if (current)
        if (QToolButton* b = strip->button(current->windowNumber))
            theFrame()->windowListArea()->ensureWidgetVisible(b, 0, 0);
}

void refreshWindowListEntry(const DocumentRecord* record) {
    if (!frameWindow || !record)
        return;
    FrameWindow* frame = theFrame();
    WindowListStrip* strip = frame->windowList();
    const QString before = strip->button(record->windowNumber)
                               ? strip->button(record->windowNumber)->text()
                               : QString();
    strip->setButtonState(record->windowNumber, listedPath(*record), record->modified != 0);
    // A longer or shorter label may move buttons to another row.
    if (strip->button(record->windowNumber) &&
        strip->button(record->windowNumber)->text() != before)
        frame->layoutFrame();
}

void selectWindowListEntry(int number) {
    DocumentRecord* chosen = nullptr;
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->windowNumber == number) {
            chosen = view->record();
            break;
        }
    if (!chosen || !mdiClient)
        return;
    ViewWindow* last = chosen->lastView;
    ViewWindow* lastMet = nullptr;
    for (ViewWindow* view : ViewTable) {
        if (!view)
            continue;
        if (view->record() == chosen) {
            view->showNormal();
            lastMet = view;
        } else {
            view->hide();
        }
    }
    if (lastMet) {
        lastMet->showNormal();
        mdiClient->setActiveSubWindow(lastMet);
    }
    if (last && std::find(ViewTable.begin(), ViewTable.end(), last) != ViewTable.end()) {
        last->showNormal();
        mdiClient->setActiveSubWindow(last);
    }
    // A view coming back from its title bar gives the keyboard to its own
    // window first; the editor takes it.
    if (ViewWindow* active = activeView(); active && active->editor() && active->isVisible())
        active->editor()->setFocus();
}

namespace {

// The views listed in the Window menu, in table order, as it was last filled.
std::vector<QPointer<ViewWindow>> windowMenuViews;
const char* const kViewEntry = "quillet32ViewEntry";
// Views listed in the menu itself; the rest are reached through a dialog.
constexpr std::size_t kWindowMenuViews = 9;

} // namespace

void fillWindowMenuEntries() {
    if (!frameWindow)
        return;
    QMenu* menu = theFrame()->menus().topLevel(MenuWindow);
    for (QAction* a : menu->actions()) {
        if (a->property(kViewEntry).isValid()) {
            menu->removeAction(a);
            delete a;
        }
    }
    windowMenuViews.clear();
    ViewWindow* active = activeView();
    std::vector<ViewWindow*> listed;
    int views = 0;
    for (ViewWindow* view : ViewTable) {
        if (!view)
            continue;
        ++views;
        if (listed.size() < kWindowMenuViews)
            listed.push_back(view);
    }
    // The active view is always among those listed, in the last place when
    // it comes later in the table.
    if (active && std::find(listed.begin(), listed.end(), active) == listed.end())
        listed.back() = active;
    // Each entry carries the number of its file's button in the window list
    // (every view of a file the same one); a file listed since the last
    // rebuild has none yet.
    if (std::any_of(listed.begin(), listed.end(), [](const ViewWindow* view) {
            return view->record() && view->record()->windowNumber < 0;
        }))
        rebuildWindowList();
    for (ViewWindow* view : listed) {
        const int index = static_cast<int>(windowMenuViews.size());
        if (index == 0)
            menu->addSeparator()->setProperty(kViewEntry, true);
        QString text = QFile::decodeName(QByteArray::fromStdString(view->caption()));
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const int number = view->record() ? view->record()->windowNumber + 1 : 0;
        // One digit is also the entry's key; a longer number is only shown.
        text = (number < 1   ? QString()
                : number < 10 ? QStringLiteral("&%1 ").arg(number)
                              : QStringLiteral("%1 ").arg(number)) +
               text;
        QAction* a = menu->addAction(text);
        if (view == active) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        QObject::connect(a, &QAction::triggered, a, [index] {
            if (frameWindow)
                theFrame()->command(CmdWindowMenuFirst + index);
        });
        a->setProperty(kViewEntry, true);
        windowMenuViews.push_back(view);
    }
    if (views > static_cast<int>(listed.size())) {
        QAction* more = menu->addAction(QStringLiteral("&More Windows..."));
        QObject::connect(more, &QAction::triggered, more, [] {
            if (frameWindow)
                theFrame()->command(CmdMoreWindows);
        });
        more->setProperty(kViewEntry, true);
    }
}

void chooseWindowMenuEntry(int index) {
    if (index < 0 || index >= static_cast<int>(windowMenuViews.size()))
        return;
    activateListedView(windowMenuViews[static_cast<size_t>(index)]);
}

void activateListedView(ViewWindow* chosen) {
    if (!chosen || !mdiClient ||
        std::find(ViewTable.begin(), ViewTable.end(), chosen) == ViewTable.end())
        return;
    // Hidden views are shown for the activation and hidden again after it,
    // all but the chosen one.
    for (int slot = 0; slot < kViewSlots; ++slot) {
        ViewWindow* view = ViewTable[slot];
        if (!view)
            continue;
        wasHidden[slot] = !view->isVisible();
        if (wasHidden[slot])
            view->show();
    }
    mdiClient->setActiveSubWindow(chosen);
    for (int slot = 0; slot < kViewSlots; ++slot)
        if (ViewTable[slot] && wasHidden[slot])
            ViewTable[slot]->hide();
    if (ViewWindow* active = activeView()) {
        active->show();
        if (active->isMinimized())
            active->showNormal();
        if (active->editor())
            active->editor()->setFocus();
    }
}

} // namespace q32
