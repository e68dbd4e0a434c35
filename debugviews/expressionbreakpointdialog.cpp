#include "debugviews/expressionbreakpointdialog.h"

#include "foundation/debugger/debuggerinterface.h"
#include "gui/qt3/q3listview.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString defaultTrigger = QStringLiteral("Default");

} // namespace

ExpressionBreakpointDialog::ExpressionBreakpointDialog(QWidget *parent, bool isFunction)
    : BreakpointDialog(parent, isFunction ? "Function Breakpoint Dialog" : "Expression Breakpoint Dialog"),
      m_isFunction(isFunction)
{
    createHeader(isFunction ? tr("Break at function") : tr("Break on data breakpoint"));
    QWidget *frame = mainFrame();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *label = new QLabel(tr("&Expression"), frame);
    auto *expression = new ZorvanLineEdit(frame, "expression-edit");
    label->setBuddy(expression);
    row->addWidget(label);
    row->addWidget(expression);
    contentLayout()->addLayout(row);
    addList(tr("symbol"), false);

    auto *triggerRow = new QHBoxLayout;
    triggerRow->setContentsMargins(0, 0, 0, 0);
    triggerRow->setSpacing(15);
    auto *triggerLabel = new QLabel(tr("&Breakpoint trigger type:"), frame);
    m_triggerBox = new QComboBox(frame);
    triggerLabel->setBuddy(m_triggerBox);
    m_triggerBox->addItem(defaultTrigger);
    if (DebuggerInterface *engine = debugger())
        m_triggerBox->addItems(engine->breakpointTriggerTypes());
    triggerRow->addWidget(triggerLabel);
    triggerRow->addWidget(m_triggerBox);
    triggerRow->addStretch(100);
    contentLayout()->addLayout(triggerRow);
    addHardwareRows();
    finish(expression);
}

QString ExpressionBreakpointDialog::triggerType() const
{
    const QString text = m_triggerBox->currentText();
    return text == defaultTrigger ? QString() : text;
}

QStringList ExpressionBreakpointDialog::names(DebuggerInterface *debugger) const
{
    return debugger->symbols(QString(), m_isFunction);
}

void ExpressionBreakpointDialog::selectionChanged(Q3ListViewItem *item)
{
    if (!item)
        return;
    const QSignalBlocker blocker(expressionEdit());
    expressionEdit()->setText(item->text(0));
}
