// The editor of an enumeration whose choices carry descriptions: a search
// list of the choices grouped under their descriptions. Return and a
// double click accept; a current title row cannot be accepted.
#pragma once

#include "projectwindow/propertyeditor.h"

class QShortcut;
class TargetSelectionWidget;

class ExtendedEnumerationEditor : public PropertyEditor
{
    Q_OBJECT
public:
    ExtendedEnumerationEditor(PropertyValue *value, QWidget *parent = nullptr,
                              const char *name = nullptr);

    // The current row's text, white space simplified; a null text for a
    // title row or when no row is current.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    TargetSelectionWidget *selector() const { return m_selector; }
    QShortcut *returnShortcut() const { return m_returnShortcut; }
    QShortcut *enterShortcut() const { return m_enterShortcut; }

public slots:
    // OK and the accelerators follow whether the row can be chosen.
    void listBoxCurrentChanged(int index);
    // Refused while a title row (or no row) is current.
    void accept() override;

protected:
    // The buttons exist only after the editing widget, so their state is
    // set when the dialog shows.
    void showEvent(QShowEvent *event) override;

private:
    TargetSelectionWidget *m_selector = nullptr;
    QShortcut *m_returnShortcut = nullptr;
    QShortcut *m_enterShortcut = nullptr;
};
