/*
 * Edits an enumeration whose choices carry notes, using a searchable selector in place of a combo
 * box. Each change of the highlighted row decides whether OK and the two keyboard shortcuts are
 * enabled, so a title row can't be accepted. Return, Enter and the selector's own signal all end
 * in accept, which checks once more that a name is chosen.
 */
#include "projectwindow/extendedenumerationeditor.h"

#include "gui/fontscale.h"
#include "gui/lists/zorvanlistbox.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "projectwindow/targetselectionwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

ExtendedEnumerationEditor::ExtendedEnumerationEditor(PropertyValue *value, QWidget *parent,
                                                     const char *name)
    : PropertyEditor(value, parent, name)
{
}

QString ExtendedEnumerationEditor::editedValue()
{
    return m_selector ? m_selector->currentName() : QString();
}

void ExtendedEnumerationEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const PropertyClass *propertyClass = m_value->propertyClass();
    grid->addWidget(new QLabel(propertyClass->shortText() + QLatin1Char(':'), page), row, 0, 1, 2);
    m_selector = new TargetSelectionWidget(true, false, false, false, propertyClass->enumerates(),
                                           propertyClass->enumerateNotes(), page);
    m_selector->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_selector->setMinimumWidth(scaledToFont(500, m_selector));
    m_selector->setMaxVisibleRows(10);
    grid->addWidget(m_selector, row + 1, 0, 1, 2);
    grid->setRowStretch(row + 1, 100);
    m_editingWidget = m_selector;

    // Qt treats Return and the keypad's Enter as different keys, so each needs its own shortcut.
    m_returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enterShortcut = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    // The connections name the base method, but accept is virtual, so this class's check still
    // runs first.
    connect(m_returnShortcut, &QShortcut::activated, this, &PropertyEditor::accept);
    connect(m_enterShortcut, &QShortcut::activated, this, &PropertyEditor::accept);
    connect(m_selector, &TargetSelectionWidget::selected, this, &PropertyEditor::accept);
    connect(m_selector->listBox(), qOverload<int>(&Q3ListBox::highlighted), this,
            &ExtendedEnumerationEditor::listBoxCurrentChanged);
    // Comes after the shortcuts are made, because highlighting a row here can call
    // listBoxCurrentChanged, which uses both without a null check.
    m_selector->refreshMatches(m_value->value());
    // Sets the starting state even if matching the value highlighted no row.
    listBoxCurrentChanged(m_selector->listBox()->currentItem());
}

void ExtendedEnumerationEditor::accept()
{
    // A null name means there is nothing to store, so the dialog stays open.
    if (editedValue().isNull())
        return;
    PropertyEditor::accept();
}

void ExtendedEnumerationEditor::showEvent(QShowEvent *event)
{
    PropertyEditor::showEvent(event);
    // Applies the state again to the buttons present when the dialog is shown.
    if (m_selector)
        listBoxCurrentChanged(m_selector->listBox()->currentItem());
}

void ExtendedEnumerationEditor::listBoxCurrentChanged(int index)
{
    // An index without a row gives null, which counts as not choosable, as a title does.
    const Q3ListBoxItem *row = m_selector->listBox()->item(index);
    const bool choosable = row && !TargetSelectionWidget::isTitle(row);
    for (int slot = 0; slot < buttonCount(); ++slot)
        if (buttonCode(slot) == Ok)
            button(slot)->setEnabled(choosable);
    // The shortcuts call accept without going through the OK button, so disabling the button alone
    // would not stop them.
    m_returnShortcut->setEnabled(choosable);
    m_enterShortcut->setEnabled(choosable);
}
