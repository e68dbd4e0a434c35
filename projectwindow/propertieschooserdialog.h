// A small dialog that lists settings in a property grid so that the user
// can pick one; the chosen setting's name and description show under the
// grid. The caller reads the grid's current row after the dialog accepted.
#pragma once

#include "gui/zorvandialog.h"

class PropertyListView;
class PropertyValueList;
class Q3ListViewItem;
class QLabel;

class PropertiesChooserDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // The values must outlive the dialog.
    PropertiesChooserDialog(QWidget *parent, const PropertyValueList *values,
                            const QString &caption);

    PropertyListView *propertyList() const { return m_list; }
    QLabel *descriptionLabel() const { return m_description; }

public slots:
    void propertySelected(Q3ListViewItem *item);

private:
    PropertyListView *m_list;
    QLabel *m_description;
};
