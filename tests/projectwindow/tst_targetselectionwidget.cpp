#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistview.h"
#include "projectwindow/targetselectionwidget.h"
#include "settings/propertyclass.h"
#include "settings/simplepropertyvalue.h"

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

namespace {

class TargetRow : public AdornedListViewItem
{
public:
    using AdornedListViewItem::AdornedListViewItem;
    void setValue() override { ++valuesSet; }
    int valuesSet = 0;
};

} // namespace

TEST(TargetSelectionWidget, AnAdornedRowOpensItOverTheValuesChoices)
{
    ZorvanListView view;
    view.addColumn("Property", 120);
    view.addColumn("Value", 160);
    auto *row = new TargetRow(&view, nullptr);
    view.show();
    PropertyClass cls("Target", "", "", "", "", "", PropertyClass::Enumeration);
    cls.setEnumerates({ "STM32F407VG", "nRF52840" });
    SimplePropertyValue value(&cls, "");
    row->openTargetSelector(&value, "nrf");
    auto *selector = qobject_cast<TargetSelectionWidget *>(row->targetSelector());
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->listBox()->count(), 1);
    selector->matchActivated(0);
    EXPECT_EQ(row->valuesSet, 1);
    row->closeTargetSelector();
    EXPECT_EQ(row->targetSelector(), nullptr);
}
