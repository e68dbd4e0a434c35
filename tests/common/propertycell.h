// A cell of a property grid as the user starts editing it: a click on the
// option's name makes its row current and shows the cell's editor, and a
// click in that editor puts the caret there.
#pragma once

#include "gui/zorvanlineedit.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// The row's cell editor, clicked into, goes to cell; wrap the call in
// ASSERT_NO_FATAL_FAILURE.
inline void clickIntoPropertyCell(PropertyListView *grid, PropertyListViewItem *row, ZorvanLineEdit **cell)
{
    grid->ensureItemVisible(row);
    const QRect rect = grid->itemRect(row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    ASSERT_EQ(grid->currentItem(), row);
    QCoreApplication::processEvents();
    *cell = row->lineEdit();
    ASSERT_NE(*cell, nullptr);
    QTest::mouseClick(*cell, Qt::LeftButton);
}

} // namespace testsupport
