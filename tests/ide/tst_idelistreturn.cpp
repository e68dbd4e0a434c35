// Return in the property grid of Tools > Options, as a person presses it:
// in a cell being edited it ends the edit and leaves the dialog open; in the
// grid itself it presses OK, which keeps what was typed.
#include "testidewindow.h"

#include "common/propertycell.h"
#include "common/whenmodal.h"
#include "gui/lists/adornedlistviewitem.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The row of the option in the grid of the dialog's page; null when none.
PropertyListViewItem *optionRow(QWidget *page, const PropertyValue *value, PropertyListView **list)
{
    for (PropertyListView *grid : page->findChildren<PropertyListView *>()) {
        for (Q3ListViewItemIterator it(grid); *it; ++it) {
            auto *row = dynamic_cast<PropertyListViewItem *>(*it);
            if (row && row->value() == value) {
                *list = grid;
                return row;
            }
        }
    }
    return nullptr;
}

} // namespace

TEST(OptionsGrid, ReturnEndsTheCellsEditThenPressesOk)
{
    IdeTestSettings settings;
    EnvironmentPropertyValue *folder = settings.addOption(
        nullptr, QStringLiteral("Build Output Folder"), PropertyClass::Text, QStringLiteral("out"));
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);

    bool openAfterCellReturn = false;
    bool gridFocusedAfterCellReturn = false;
    bool openAfterGridReturn = true;
    WhenModal<EnvironmentOptionsDialog> answer([&](EnvironmentOptionsDialog *dialog) {
        QApplication::setActiveWindow(dialog);
        PropertyListView *grid = nullptr;
        PropertyListViewItem *row = optionRow(dialog->currentPage(), folder, &grid);
        ASSERT_NE(row, nullptr);
        ZorvanLineEdit *cell = nullptr;
        ASSERT_NO_FATAL_FAILURE(testsupport::clickIntoPropertyCell(grid, row, &cell));
        ASSERT_EQ(dialog->focusWidget(), cell);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, QStringLiteral("build"));

        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        openAfterCellReturn = dialog->isVisible();
        gridFocusedAfterCellReturn = dialog->focusWidget() == grid;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        openAfterGridReturn = dialog->isVisible();
        if (openAfterGridReturn)
            dialog->reject();
    });
    window.toolOptionsClicked();
    ASSERT_EQ(answer.seen, 1);
    EXPECT_TRUE(openAfterCellReturn);
    EXPECT_TRUE(gridFocusedAfterCellReturn);
    EXPECT_FALSE(openAfterGridReturn);
    // Kept: OK ended the dialog, where Cancel would have put "out" back.
    EXPECT_EQ(folder->toString(), QStringLiteral("build"));
}
