/*
 * Caches title-bar icons, keyed by icon and device pixel ratio, so each is drawn once per ratio;
 * any other icon, or any request carrying a style option, goes straight to the wrapped style.
 * useTitleBarIconStyle swaps the application's style for this wrapper around a new instance of the
 * same style.
 */
#include "platform/title_bar_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace q32 {
namespace {

bool isTitleBarIcon(QStyle::StandardPixmap icon) {
    switch (icon) {
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton:
        return true;
    default:
        return false;
    }
}

} // namespace

TitleBarIconStyle::TitleBarIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TitleBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    // A style option can change how the icon is drawn, so only requests without one are cached.
    if (option || !isTitleBarIcon(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    // Without a widget the application's ratio is used; a widget on a 2x screen and one on a 1x
    // screen get separate entries.
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    const auto key = std::make_pair(static_cast<int>(icon), ratio);
    auto found = made_.find(key);
    if (found == made_.end())
        found = made_.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
    return found->second;
}

void useTitleBarIconStyle() {
    QStyle* current = QApplication::style();
    if (!current || qobject_cast<TitleBarIconStyle*>(current))
        return;
    // A fresh copy of the style in use: the application deletes its own.
    if (QStyle* base = QStyleFactory::create(current->name()))
        QApplication::setStyle(new TitleBarIconStyle(base));
}

} // namespace q32
