/*
 * Shows one check row per candidate and keeps the ticked names in m_ticked, which editedValue
 * joins without looking at the rows. The value's text is split into m_ticked when the editor is
 * made or bound, and fillRows then matches it against the derived class's candidates(). Double
 * clicks and check box clicks both end in doubleClicked, which flips the row and updates m_ticked
 * together. The list must have been created before fillRows runs.
 */
#include "projectwindow/checklisteditor.h"

#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>

bool toggleCheckRow(Q3ListViewItem *row)
{
    // The cast gives null for a null row as well as for another row type, so the test below covers
    // both.
    auto *check = dynamic_cast<ZorvanListViewItem *>(row);
    if (!check || !check->hasCheckBox() || !check->isEnabled())
        return false;
    check->setChecked(!check->isChecked());
    check->repaint();
    return true;
}

CheckListEditor::CheckListEditor(PropertyValue *value, QWidget *parent, const char *name,
                                 const char *geometryName)
    : PropertyEditor(value, parent, name, geometryName)
{
    // Empty parts are skipped, so "A;;B;" gives A and B, and an empty value gives no names.
    if (value)
        m_ticked = value->toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString CheckListEditor::editedValue()
{
    return m_ticked.join(QLatin1Char(';'));
}

void CheckListEditor::createEditingWidget(QGridLayout *grid, int row)
{
    m_list = new ZorvanListView(grid->parentWidget(), "check-list-editor-list");
    m_list->addColumn(QString());
    m_list->header()->hide();
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setMinimumSize(scaledToFont(QSize(300, 200), m_list));
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &CheckListEditor::doubleClicked);
    connect(m_list, &ZorvanListView::checkboxClicked, this, &CheckListEditor::doubleClicked);
    fillRows();
    placeList(grid, row);
}

void CheckListEditor::setPropertyValue(PropertyValue *value)
{
    PropertyEditor::setPropertyValue(value);
    m_ticked = value ? value->toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                     : QStringList();
    // Without a grid there is no list to fill yet; building the dialog creates it and fills the
    // rows.
    if (!grid())
        buildDialog(false);
    else
        fillRows();
}

void CheckListEditor::fillRows()
{
    m_list->clear();
    const QStringList names = candidates();
    // Names the value holds that are no longer offered are dropped.
    QStringList kept;
    // Keeps the ticking order and removes repeats: with A, B and C offered, "C;A;C;X" becomes
    // "C;A".
    for (const QString &name : std::as_const(m_ticked))
        if (names.contains(name) && !kept.contains(name))
            kept.append(name);
    m_ticked = kept;
    int rank = 0;
    for (const QString &name : names) {
        // A Q3ListView puts a new item first unless told which one to follow, so the last row is
        // passed to keep the candidates' order.
        auto *check = new ZorvanListViewItem(m_list, m_list->lastTopLevelItem(), name);
        check->setItemPixmap(*configurationPixmap());
        check->setHasCheckBox(true);
        check->setChecked(m_ticked.contains(name));
        check->setSortRank(rank++);
    }
}

void CheckListEditor::placeList(QGridLayout *grid, int row)
{
    grid->addWidget(m_list, row, 0, 1, 2);
    grid->setRowStretch(row, 100);
}

ZorvanListViewItem *CheckListEditor::row(const QString &name) const
{
    // Before the list is created the loop has nothing to visit and the result is null.
    for (Q3ListViewItem *item = m_list ? m_list->firstChild() : nullptr; item;
         item = item->nextSibling())
        if (item->text(0) == name)
            return dynamic_cast<ZorvanListViewItem *>(item);
    return nullptr;
}

void CheckListEditor::doubleClicked(Q3ListViewItem *item)
{
    if (!toggleCheckRow(item))
        return;
    auto *check = static_cast<ZorvanListViewItem *>(item);
    // Removing before appending prevents repeats and moves a newly ticked name to the end:
    // unticking and reticking A in "A;B;C" gives "B;C;A".
    m_ticked.removeAll(check->text(0));
    if (check->isChecked())
        m_ticked.append(check->text(0));
}
