// Accelerator keys as data, translated into commands before any widget of
// the window sees the key.
#pragma once

#include <QObject>
#include <Qt>

#include <functional>
#include <span>

class QKeyEvent;
class QWidget;

namespace q32 {

struct Accelerator {
    int key; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    int command;
};

// Installed on the application: a key press meant for a widget inside
// `window` (and no modal dialog running) that matches the table becomes the
// table's command.
class AcceleratorFilter : public QObject {
    Q_OBJECT
public:
    AcceleratorFilter(QWidget* window, std::span<const Accelerator> table,
                      std::function<void(int)> onCommand);
    ~AcceleratorFilter() override;

    // The command for a key press, or 0 when the table has none.
    int commandFor(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::span<const Accelerator> table_;
    std::function<void(int)> onCommand_;
};

} // namespace q32
