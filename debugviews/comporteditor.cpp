/*
 * Edits a serial-port value in an editable combo box filled from listSerialPorts().
 * createEditingWidget() builds the box and selects the stored port, and editedValue() reduces the
 * current text to a port with portOfEntry(). The same reduction matches the stored value against
 * the entries, so both directions agree on what an entry names.
 */
#include "debugviews/comporteditor.h"

#include "debugviews/serialportlister.h"
#include "gui/fontscale.h"
#include "gui/zorvancombobox.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>
#include <QLabel>

COMPortEditor::COMPortEditor(PropertyValue *value, QWidget *parent)
    : PropertyEditor(value, parent)
{
}

// For the entry quoted below, the last "(" is at 20 and the ")" after it at 33, so mid(21, 12)
// gives "/dev/ttyUSB0". A typed path without parentheses comes back whole.
QString COMPortEditor::portOfEntry(const QString &entry)
{
    // The entry ends with the location in parentheses; a description may
    // hold parentheses of its own ("USB-Serial (CP2102) (/dev/ttyUSB0)").
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = open < 0 ? -1 : entry.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return entry;
    return entry.mid(open + 1, close - open - 1);
}

// Empty until createEditingWidget() has made the combo box.
QString COMPortEditor::editedValue()
{
    return m_comboBox ? portOfEntry(m_comboBox->currentText()) : QString();
}

void COMPortEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    if (const PropertyClass *propertyClass = m_value ? m_value->propertyClass() : nullptr)
        grid->addWidget(new QLabel(propertyClass->shortText() + QLatin1Char(':'), page), row, 0);
    m_comboBox = new ZorvanComboBox(true, page, "enumeration-combo");
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_comboBox->setMinimumWidth(scaledToFont(130, m_comboBox));
    const QStringList entries = listSerialPorts();
    m_comboBox->addItems(entries);
    // The stored port stays chosen: the entry that names it, else its text
    // (a port that is not plugged in now).
    const QString current = m_value ? m_value->value() : QString();
    qsizetype index = -1;
    // An empty stored value matches no entry. It then reaches setEditText(), which blanks the box
    // so that the first port does not look chosen.
    for (qsizetype i = 0; i < entries.size() && !current.isEmpty(); ++i)
        if (portOfEntry(entries.at(i)) == current) {
            index = i;
            break;
        }
    if (index >= 0)
        m_comboBox->setCurrentIndex(int(index));
    else
        m_comboBox->setEditText(current);
    grid->addWidget(m_comboBox, row, 1);
    m_editingWidget = m_comboBox;
}

void COMPortEditor::registerCreator()
{
    registerPropertyEditorCreator(PropertyClass::SerialPort, [](PropertyValue *value, QWidget *parent) {
        return static_cast<PropertyEditor *>(new COMPortEditor(value, parent));
    });
}
