#include "gui/deferrediconstyle.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fusion, counting the icons asked of it; one icon it has none of.
class CountingStyle : public QProxyStyle
{
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        ++asked;
        if (which == SP_CustomBase)
            return QIcon();
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable int asked = 0;
};

QImage imageOf(const QIcon &icon, int size = 16)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(DeferredIconStyle, AsksForTheIconWhenFirstDrawnAndDrawsTheSame)
{
    auto *counting = new CountingStyle;
    DeferredIconStyle style(counting);
    const QIcon icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_EQ(counting->asked, 0);
    const QImage drawn = imageOf(icon);
    EXPECT_EQ(counting->asked, 1);
    EXPECT_FALSE(drawn.isNull());
    const QIcon own = counting->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr);
    EXPECT_EQ(drawn, imageOf(own));
    // Drawn again, and measured, it asks no more.
    EXPECT_EQ(imageOf(icon, 32), imageOf(own, 32));
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16)));
    EXPECT_EQ(counting->asked, 2);
}

TEST(DeferredIconStyle, NullWhereTheBaseStyleHasNone)
{
    auto *counting = new CountingStyle;
    DeferredIconStyle style(counting);
    EXPECT_TRUE(style.standardIcon(QStyle::SP_CustomBase).isNull());
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DialogSaveButton).isNull());
}

TEST(DeferredIconStyle, KeepsTheOptionsDirection)
{
    auto *counting = new CountingStyle;
    DeferredIconStyle style(counting);
    QStyleOptionFrame option;
    option.direction = Qt::RightToLeft;
    const QIcon back = style.standardIcon(QStyle::SP_ArrowBack, &option);
    const QImage expected = imageOf(counting->standardIcon(QStyle::SP_ArrowBack, &option, nullptr));
    EXPECT_EQ(imageOf(back), expected);
    option.direction = Qt::LeftToRight;
    EXPECT_NE(imageOf(counting->standardIcon(QStyle::SP_ArrowBack, &option, nullptr)), expected);
}

TEST(DeferredIconStyle, OutlivesTheWidgetItWasAskedFor)
{
    DeferredIconStyle style(new CountingStyle);
    QIcon icon;
    {
        QLineEdit edit;
        icon = style.standardIcon(QStyle::SP_LineEditClearButton, nullptr, &edit);
    }
    EXPECT_FALSE(imageOf(icon).isNull());
    // A copy drawn after the first shares its picture.
    QIcon copy = icon;
    copy.addPixmap(QPixmap(8, 8));
    EXPECT_FALSE(imageOf(copy).isNull());
}

// A line edit's clear button takes its icon when it is made but draws it
// only once there is text to clear.
TEST(DeferredIconStyle, ClearButtonDrawsItsIconOnceThereIsText)
{
    auto *counting = new CountingStyle;
    DeferredIconStyle style(counting);
    QLineEdit edit;
    edit.setStyle(&style);
    edit.setClearButtonEnabled(true);
    edit.resize(200, 30);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_EQ(counting->asked, 0);
    edit.setText(QStringLiteral("text"));
    // The button fades in over a few frames: it draws its icon once it
    // shows, and asks for it no more after.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        edit.repaint();
        return counting->asked > 0;
    }, 60000));
    edit.repaint();
    EXPECT_EQ(counting->asked, 1);
    edit.setStyle(nullptr);
}
