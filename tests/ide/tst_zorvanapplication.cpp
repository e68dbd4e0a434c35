// The style the IDE's application object gives itself: the desktop's, with
// Qt's standard icons made when first drawn.
#include "gui/deferrediconstyle.h"
#include "ide/zorvanapplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ZorvanApplicationStyle, IsTheDesktopsWithItsIconsMadeWhenFirstDrawn)
{
    std::unique_ptr<QStyle> style(ZorvanApplication::createStyle());
    auto *deferred = qobject_cast<DeferredIconStyle *>(style.get());
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->baseStyle()->name(), QApplication::style()->name());
}

// A dock's own buttons, which the window groups' title bars hide, still
// show the style's pictures when they are drawn.
TEST(ZorvanApplicationStyle, DockButtonsDrawTheStylesPictures)
{
    std::unique_ptr<QStyle> style(ZorvanApplication::createStyle());
    QDockWidget dock;
    dock.setStyle(style.get());
    QStyleOptionDockWidget option;
    option.initFrom(&dock);
    const struct
    {
        const char *button;
        QStyle::StandardPixmap picture;
    } rows[] = { { "qt_dockwidget_floatbutton", QStyle::SP_TitleBarNormalButton },
                 { "qt_dockwidget_closebutton", QStyle::SP_TitleBarCloseButton } };
    for (const auto &row : rows) {
        auto *button = dock.findChild<QAbstractButton *>(QLatin1String(row.button));
        ASSERT_NE(button, nullptr) << row.button;
        const QImage drawn = imageOf(button->icon());
        EXPECT_FALSE(drawn.isNull()) << row.button;
        EXPECT_EQ(drawn, imageOf(QApplication::style()->standardIcon(row.picture, &option, &dock)))
            << row.button;
    }
    dock.setStyle(nullptr);
}
