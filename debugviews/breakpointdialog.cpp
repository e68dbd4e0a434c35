/*
 * Lays out the controls the breakpoint dialogs share and keeps two of them filled: the list
 * follows the text in the edit, and the resource box follows the chosen action. A derived dialog
 * calls addList and addHardwareRows before finish, because finish connects the widgets those two
 * make. From then on signals drive filter, actionChanged and toggled. The first two ask the main
 * window's debugger anew on each call and leave their widget empty when there is none.
 */
#include "debugviews/breakpointdialog.h"

#include "foundation/debugger/debuggerinterface.h"
#include "foundation/wildcard.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

BreakpointDialog::BreakpointDialog(QWidget *parent, const char *name)
    : ZorvanDialog(parent, name, true)
{
    setCaption(tr("Debugger"));
    ZorvanFrame *frame = mainFrame();
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(15);
}

DebuggerInterface *BreakpointDialog::debugger()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

bool BreakpointDialog::keeps(const QString &pattern, const QString &name)
{
    // The pattern must match where the name starts; the rest of the name is
    // free, so a trailing "*" is implied.
    return pattern.isEmpty() || wildcardMatch(pattern + QLatin1Char('*'), name);
}

void BreakpointDialog::addList(const QString &columnTitle, bool sorted)
{
    m_list = new ZorvanListView(mainFrame(), "breakpoint-dialog-list");
    m_list->addColumn(columnTitle);
    m_list->setColumnWidthMode(0, Q3ListView::Maximum);
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->header()->hide();
    // A sort column of -1 turns sorting off, so the rows stay in the order in which filter inserts
    // them, which is the order of names().
    if (!sorted)
        m_list->setSorting(-1);
    m_layout->addWidget(m_list, 100);
}

void BreakpointDialog::addHardwareRows()
{
    QWidget *frame = mainFrame();
    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(15);
    auto *actionLabel = new QLabel(tr("&When breakpoint is hit:"), frame);
    m_actionBox = new QComboBox(frame);
    actionLabel->setBuddy(m_actionBox);
    m_actionBox->setEnabled(false);
    if (DebuggerInterface *engine = debugger())
        m_actionBox->addItems(engine->breakpointActions());
    actionRow->addWidget(actionLabel);
    actionRow->addWidget(m_actionBox);
    actionRow->addStretch(100);
    m_layout->addLayout(actionRow);

    auto *hardwareRow = new QHBoxLayout;
    hardwareRow->setContentsMargins(0, 0, 0, 0);
    hardwareRow->setSpacing(15);
    m_hardwareBox = new QCheckBox(tr("&Use hardware breakpoint:"), frame);
    m_resourceBox = new QComboBox(frame);
    m_resourceBox->setEnabled(false);
    hardwareRow->addWidget(m_hardwareBox);
    hardwareRow->addWidget(m_resourceBox, 100);
    m_layout->addLayout(hardwareRow);
}

// Needs m_list, m_hardwareBox, m_actionBox and m_resourceBox to exist already: they are connected
// or filled here without a null check.
void BreakpointDialog::finish(ZorvanLineEdit *edit)
{
    m_edit = edit;
    createButtons(AcceptOnClick | DefaultButton | Ok, RejectOnClick | EscapeButton | Cancel);
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &BreakpointDialog::selectionChanged);
    connect(m_edit, &QLineEdit::textChanged, this, &BreakpointDialog::filter);
    connect(m_hardwareBox, &QCheckBox::toggled, this, &BreakpointDialog::toggled);
    // textActivated answers to the user's choice and not to setCurrentText, so code that presets
    // an action must call actionChanged itself to refill the resources.
    connect(m_actionBox, &QComboBox::textActivated, this, &BreakpointDialog::actionChanged);
    // No signal has fired yet, so the list and the resource box get their first contents by direct
    // calls.
    filter();
    actionChanged(m_actionBox->currentText());
    m_edit->setFocus();
}

void BreakpointDialog::actionChanged(const QString &action)
{
    // Clearing also drops the chosen resource, so a caller that restores one must do it after this
    // call.
    m_resourceBox->clear();
    if (DebuggerInterface *engine = debugger())
        m_resourceBox->addItems(engine->hardwareBreakpointResources(action));
}

void BreakpointDialog::filter()
{
    const QString pattern = m_edit->text().trimmed();
    m_list->clear();
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    // Each row is inserted after the one before it; without that, a new row would go to the top
    // and an unsorted list would come out reversed.
    Q3ListViewItem *last = nullptr;
    for (const QString &name : names(engine))
        if (keeps(pattern, name))
            last = new ZorvanListViewItem(m_list, last, name);
}

void BreakpointDialog::toggled(bool on)
{
    m_actionBox->setEnabled(on);
    m_resourceBox->setEnabled(on);
}
