// A menu bar built from a table, addressed by command id.
#pragma once

#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace q32 {

struct MenuEntry {
    enum Kind { Popup, EndPopup, Item, Separator };
    Kind kind;
    int id = 0;                 // command id for items; for a popup, the id it is found by
    const char* text = nullptr; // with its '&' and its '\t' shortcut label
    bool checked = false;       // initial check mark
    bool checkable = false;     // an option that carries a check mark
};

class MenuBar {
public:
    // Fills `bar` from the table; every item sends its id to `onCommand`.
    void build(QMenuBar* bar, std::span<const MenuEntry> table, std::function<void(int)> onCommand);

    QAction* action(int id) const;
    QMenu* topLevel(int position) const;
    // A popup given an id in the table (one filled as it opens).
    QMenu* submenu(int id) const;

    void checkMenuItem(int id);
    void uncheckMenuItem(int id);
    void toggleMenuItem(int id);
    int isMenuItemChecked(int id) const;
    void setItemEnabled(int id, bool enabled);
    bool isItemEnabled(int id) const;
    void setTopLevelEnabled(int position, bool enabled);
    bool isTopLevelEnabled(int position) const;

private:
    std::unordered_map<int, QAction*> actions_;
    std::vector<QMenu*> topLevels_;
    std::unordered_map<int, QMenu*> submenus_;
};

} // namespace q32
