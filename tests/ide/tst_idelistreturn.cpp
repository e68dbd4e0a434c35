// Return in the property grid of Tools > Options, as a person presses it:
// in a cell being edited it ends the edit and leaves the dialog open; in the
// grid itself it presses OK, which keeps what was typed.
#include "testidewindow.h"

#include "common/propertycell.h"
#include "common/whenmodal.h"
#include "gui/lists/adornedlistviewitem.h"
#include "gui/qt3/q3listbox.h"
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

// F2 on an option's row starts its edit by keys alone, as Qt's item views
// do: a Yes/No option's choices open, the arrows and Return pick one and
// Return in the grid presses OK, which keeps it; a text option's cell takes
// the typing.
TEST(OptionsGrid, F2StartsTheRowsEditByKeys)
{
    IdeTestSettings settings;
    EnvironmentPropertyValue *drag = settings.addOption(
        nullptr, QStringLiteral("Text Drag and Drop"), PropertyClass::Boolean, QStringLiteral("Yes"));
    EnvironmentPropertyValue *folder = settings.addOption(
        nullptr, QStringLiteral("Build Output Folder"), PropertyClass::Text, QStringLiteral("out"));
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);

    QString shownAfterPick;
    bool openAfterPick = false;
    // The keys, in a function of their own so that a step that cannot be
    // taken still leaves the dialog to be closed below.
    const auto pressKeys = [&](EnvironmentOptionsDialog *dialog) {
        QApplication::setActiveWindow(dialog);
        PropertyListView *grid = nullptr;
        PropertyListViewItem *row = optionRow(dialog->currentPage(), drag, &grid);
        ASSERT_NE(row, nullptr);
        grid->setFocus();
        grid->setCurrentItem(row);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *choices = qobject_cast<Q3ListBox *>(QApplication::focusWidget());
        ASSERT_NE(choices, nullptr) << "F2 opened no list of choices";
        ASSERT_EQ(choices->currentText(), QStringLiteral("Yes"));
        QTest::keyClick(choices, Qt::Key_Up);
        ASSERT_EQ(choices->currentText(), QStringLiteral("No"));
        QTest::keyClick(choices, Qt::Key_Return);
        shownAfterPick = row->value()->toString();
        openAfterPick = dialog->isVisible();

        PropertyListViewItem *textRow = optionRow(dialog->currentPage(), folder, &grid);
        ASSERT_NE(textRow, nullptr);
        grid->setFocus();
        grid->setCurrentItem(textRow);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_EQ(QApplication::focusWidget(), textRow->lineEdit());
        QTest::keyClicks(textRow->lineEdit(), QStringLiteral("build"));
        QTest::keyClick(textRow->lineEdit(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    WhenModal<EnvironmentOptionsDialog> answer([&](EnvironmentOptionsDialog *dialog) {
        pressKeys(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    window.toolOptionsClicked();
    ASSERT_EQ(answer.seen, 1);
    EXPECT_TRUE(openAfterPick);
    EXPECT_EQ(shownAfterPick, QStringLiteral("No"));
    EXPECT_FALSE(drag->toBool());
    EXPECT_EQ(folder->toString(), QStringLiteral("build"));
}
