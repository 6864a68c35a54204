// The style that makes the views' title-bar icons once: the same icons as the
// style it wraps, every other icon passed through, and installed once.
#include "platform/title_bar_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

#include <memory>

namespace q32 {
namespace {

// Renders the icon at 16 by 16 pixels and returns the image, so that icons from two separate style
// objects can be compared by their pixels rather than by identity.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// The plain style is a second instance of the same base style, made by name, and serves as the
// reference that the wrapper's icons must match pixel for pixel.
TEST(TitleBarIconStyle, TheWrappedStylesIconsTitleBarOnesMadeOnce) {
    const QString base = QApplication::style()->name();
    ASSERT_FALSE(base.isEmpty());
    std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    ASSERT_NE(plain, nullptr);
    // The wrapper is given its own fresh instance, so the reference style is never the one being
    // wrapped.
    TitleBarIconStyle style(QStyleFactory::create(base));

    for (QStyle::StandardPixmap icon :
         {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_TitleBarShadeButton, QStyle::SP_TitleBarUnshadeButton,
          QStyle::SP_TitleBarContextHelpButton}) {
        SCOPED_TRACE(static_cast<int>(icon));
        const QIcon first = style.standardIcon(icon, nullptr, nullptr);
        const QIcon again = style.standardIcon(icon, nullptr, nullptr);
        // Equal cache keys show that the second call handed back the icon built by the first call,
        // not a newly drawn one.
        EXPECT_EQ(first.cacheKey(), again.cacheKey()) << "made once";
        EXPECT_EQ(imageOf(first), imageOf(plain->standardIcon(icon, nullptr, nullptr)));
        // Asked with an option, the wrapped style answers.
        QStyleOption option;
        // A default-constructed option is enough to take the call away from the stored icons.
        EXPECT_EQ(imageOf(style.standardIcon(icon, &option, nullptr)),
                  imageOf(plain->standardIcon(icon, &option, nullptr)));
    }
    // Icons outside the title bar are checked only for matching images, not for being made once.
    for (QStyle::StandardPixmap icon :
         {QStyle::SP_ArrowBack, QStyle::SP_DialogOkButton, QStyle::SP_FileIcon}) {
        SCOPED_TRACE(static_cast<int>(icon));
        EXPECT_EQ(imageOf(style.standardIcon(icon, nullptr, nullptr)),
                  imageOf(plain->standardIcon(icon, nullptr, nullptr)));
    }
}

TEST(TitleBarIconStyle, BecomesTheApplicationsStyleOnceOverTheStyleInUse) {
    const QString before = QApplication::style()->name();
    useTitleBarIconStyle();
    // qobject_cast gives null unless the application's style is now the wrapper itself.
    auto* installed = qobject_cast<TitleBarIconStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed->baseStyle(), nullptr);
    if (!before.isEmpty()) // empty only when this test's style was installed before
        EXPECT_EQ(installed->baseStyle()->name(), before);
    // A second install must find the wrapper already in place and leave the application's style
    // pointer as it was.
    useTitleBarIconStyle();
    EXPECT_EQ(QApplication::style(), installed) << "not wrapped twice";
}

} // namespace
} // namespace q32
