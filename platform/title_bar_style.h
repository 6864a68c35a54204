// The application's style with the icons of the views' title bars made once.
// Each view's title bar asks for its menu's icons (restore, minimise,
// maximise, close) as the view is made, and the style draws them anew every
// time: opening hundreds of files drew them hundreds of times.
#pragma once

#include <QProxyStyle>

#include <map>
#include <utility>

namespace q32 {

class TitleBarIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps `base` (owned from now on).
    explicit TitleBarIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;

private:
    // Title-bar icons asked for without a style option, by icon and device
    // pixel ratio; they depend on nothing else.
    mutable std::map<std::pair<int, qreal>, QIcon> made_;
};

// Makes the application's style (whichever it is) a TitleBarIconStyle, once.
void useTitleBarIconStyle();

} // namespace q32
