/*
 * Builds a Qt menu bar from a flat table in which Popup and EndPopup entries bracket nested menus.
 * Along the way it records each item's action by command id, each popup given an id, and the
 * top-level menus in order. The other methods check, enable or find items through these maps. An
 * unknown id or position gives null, and the setters then do nothing.
 */
#include "platform/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace q32 {

void MenuBar::build(QMenuBar* bar, std::span<const MenuEntry> table,
                    std::function<void(int)> onCommand) {
    // The open popups, innermost last. The table must balance Popup and EndPopup and put items and
    // separators only inside a popup, since stack.back() and pop_back() are used unchecked.
    std::vector<QMenu*> stack;
    for (const MenuEntry& e : table) {
        switch (e.kind) {
        case MenuEntry::Popup: {
            QMenu* menu = stack.empty() ? bar->addMenu(QString::fromUtf8(e.text))
                                        : stack.back()->addMenu(QString::fromUtf8(e.text));
            if (stack.empty())
                topLevels_.push_back(menu);
            if (e.id)
                submenus_[e.id] = menu;
            stack.push_back(menu);
            break;
        }
        case MenuEntry::EndPopup:
            stack.pop_back();
            break;
        case MenuEntry::Separator:
            stack.back()->addSeparator();
            break;
        case MenuEntry::Item: {
            // The text after '\t' is shown as the shortcut label; the keys
            // themselves belong to the accelerator table.
            QAction* a = stack.back()->addAction(QString::fromUtf8(e.text));
            // An initially checked item is made checkable even without the checkable flag.
            if (e.checked || e.checkable) {
                a->setCheckable(true);
                a->setChecked(e.checked);
            }
            const int id = e.id;
            // Qt flips a checkable action before emitting triggered; the lambda flips it back, so
            // only handlers change the mark. With the action as context, the connection ends when
            // the action is destroyed.
            QObject::connect(a, &QAction::triggered, a, [a, id, onCommand](bool) {
                // The check mark belongs to the command handlers, not to the click.
                if (a->isCheckable())
                    a->setChecked(!a->isChecked());
                onCommand(id);
            });
            // A repeated id replaces the earlier action in the map; the earlier one still sends
            // its id.
            actions_[id] = a;
            break;
        }
        }
    }
}

QMenu* MenuBar::submenu(int id) const {
    auto it = submenus_.find(id);
    return it == submenus_.end() ? nullptr : it->second;
}

QAction* MenuBar::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MenuBar::topLevel(int position) const {
    return position >= 0 && position < static_cast<int>(topLevels_.size()) ? topLevels_[position]
                                                                           : nullptr;
}

void MenuBar::checkMenuItem(int id) {
    if (QAction* a = action(id)) {
        // Makes the action checkable first; uncheckMenuItem does not, since clearing needs no
        // mark.
        a->setCheckable(true);
        a->setChecked(true);
    }
}

void MenuBar::uncheckMenuItem(int id) {
    if (QAction* a = action(id))
        a->setChecked(false);
}

void MenuBar::toggleMenuItem(int id) {
    if (QAction* a = action(id)) {
        a->setCheckable(true);
        a->setChecked(!a->isChecked());
    }
}

// 1 or 0 rather than bool; an unknown id gives 0.
int MenuBar::isMenuItemChecked(int id) const {
    QAction* a = action(id);
    return a && a->isChecked() ? 1 : 0;
}

void MenuBar::setItemEnabled(int id, bool enabled) {
    if (QAction* a = action(id))
        a->setEnabled(enabled);
}

bool MenuBar::isItemEnabled(int id) const {
    QAction* a = action(id);
    return a && a->isEnabled();
}

void MenuBar::setTopLevelEnabled(int position, bool enabled) {
    if (QMenu* m = topLevel(position))
        m->menuAction()->setEnabled(enabled);
}

bool MenuBar::isTopLevelEnabled(int position) const {
    QMenu* m = topLevel(position);
    return m && m->menuAction()->isEnabled();
}

} // namespace q32
