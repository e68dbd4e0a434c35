#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "projectwindow/targetselectionwidget.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(TargetSelectionWidget, NarrowsThePlainChoicesAndReportsTheChosenOne)
{
    TargetSelectionWidget selector(true, true, true, { "STM32F407VG", "STM32F103C8", "nRF52840" }, {},
                                   nullptr, nullptr, Qt::Popup);
    selector.refreshMatches("stm32");
    ASSERT_EQ(selector.listBox()->count(), 2);
    EXPECT_EQ(selector.listBox()->currentText(), "STM32F407VG");
    QSignalSpy chosen(&selector, &TargetSelectionWidget::selected);
    selector.matchActivated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "STM32F103C8");
}
