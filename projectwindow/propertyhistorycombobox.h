// An editable combo box over a history kept in a string-list environment
// option, newest entry first; every box on the same option shows the same
// history and follows its changes. Recording texts is left to the dialogs.
#pragma once

#include "gui/zorvancombobox.h"

class EnvironmentPropertyValue;

class PropertyHistoryComboBox : public ZorvanComboBox
{
    Q_OBJECT
public:
    // keepEmpty: empty entries are shown (and recorded by the dialogs) too.
    // A null option gives an empty box.
    PropertyHistoryComboBox(EnvironmentPropertyValue *value, QWidget *parent, bool keepEmpty,
                            const char *name = nullptr);

    EnvironmentPropertyValue *propertyValue() const { return m_value; }
    bool keepEmpty() const { return m_keepEmpty; }

    QSize sizeHint() const override;

public slots:
    void propertyChanged();

private:
    EnvironmentPropertyValue *m_value; // not owned
    bool m_keepEmpty;
};
