// The base of the editors that pick names from a list by ticking them (the
// configurations a configuration inherits, those a batch build runs, the
// projects a project depends on): one check row per candidate, ticked when
// the value names it. The edited value is the ticked names joined with ";",
// in the order they were ticked (names ticked before editing keep their
// place). Made with a value the editor lays itself out at once; made
// without, when it is bound to one.
#pragma once

#include "projectwindow/propertyeditor.h"

#include <QStringList>

class Q3ListViewItem;
class ZorvanListView;
class ZorvanListViewItem;

// Flips the tick of a check row and repaints it; other rows are ignored.
// True when the row was flipped.
bool toggleCheckRow(Q3ListViewItem *row);

class CheckListEditor : public PropertyEditor
{
    Q_OBJECT
public:
    CheckListEditor(PropertyValue *value, QWidget *parent, const char *name,
                    const char *geometryName);

    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;
    // Binds the editor to a value. An editor made without one (as the main
    // window's propertyEditor makes it, for the grid to bind) lays itself
    // out now; one laid out already shows the new value's rows.
    void setPropertyValue(PropertyValue *value) override;

    ZorvanListView *listView() const { return m_list; }
    QStringList ticked() const { return m_ticked; }
    // The row of that name, or null.
    ZorvanListViewItem *row(const QString &name) const;

public slots:
    void doubleClicked(Q3ListViewItem *item);

protected:
    // The names offered, in row order.
    virtual QStringList candidates() const = 0;
    // Where the list sits in the grid; derived editors add beside it.
    virtual void placeList(QGridLayout *grid, int row);
    // One check row per candidate, ticked when the value names it.
    void fillRows();

    ZorvanListView *m_list = nullptr;
    QStringList m_ticked;
};
