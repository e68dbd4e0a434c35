/*
 * Builds the dialog for a breakpoint at a source line and feeds its two inputs. The list is
 * offered the source files the debugger reports through names(), and choosing one runs
 * selectionChanged(), which copies the name to the file edit and loads that file's breakpointable
 * lines into the line box. The box stays editable, so line() reads its text, not its selected
 * item.
 */
#include "debugviews/sourcecodebreakpointdialog.h"

#include "foundation/debugger/debuggerinterface.h"
#include "gui/qt3/q3listview.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

SourceCodeBreakpointDialog::SourceCodeBreakpointDialog(QWidget *parent)
    : BreakpointDialog(parent, "Source Code Breakpoint Dialog")
{
    createHeader(tr("Break at source line"));
    QWidget *frame = mainFrame();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // The & in each label makes a shortcut key, which moves the focus to the field set as the
    // label's buddy.
    auto *fileLabel = new QLabel(tr("&Filename"), frame);
    auto *fileEdit = new ZorvanLineEdit(frame, "file-edit");
    fileLabel->setBuddy(fileEdit);
    auto *lineLabel = new QLabel(tr("&Line number"), frame);
    m_lineBox = new QComboBox(frame);
    m_lineBox->setEditable(true);
    lineLabel->setBuddy(m_lineBox);
    row->addWidget(fileLabel);
    row->addWidget(fileEdit);
    row->addWidget(lineLabel);
    row->addWidget(m_lineBox);
    contentLayout()->addLayout(row);
    addList(QString(), true);
    addHardwareRows();
    finish(fileEdit);
}

int SourceCodeBreakpointDialog::line() const
{
    return m_lineBox->currentText().toInt();
}

QStringList SourceCodeBreakpointDialog::names(DebuggerInterface *debugger) const
{
    return debugger->sourceFiles(QString());
}

void SourceCodeBreakpointDialog::selectionChanged(Q3ListViewItem *item)
{
    if (!item)
        return;
    // Taking the chosen name must not narrow the list to it.
    const QSignalBlocker blocker(fileEdit());
    fileEdit()->setText(item->text(0));
    // Lines of the file chosen before must go first; without a debugger the box then stays empty
    // and a line can still be typed.
    m_lineBox->clear();
    if (DebuggerInterface *engine = debugger()) {
        QList<int> lines;
        engine->breakpointableLines(QString(), item->text(0), lines);
        for (int number : std::as_const(lines))
            m_lineBox->addItem(QString::number(number));
    }
}
