/*
 * Lists the debugger's registers with editable values and sends the edited set back on OK. The
 * constructor fills one row per register name, in the debugger's order, and accept reads the rows
 * in that same order, because the values are handed over as a bare list without names. All rows
 * must parse before anything is sent; the first that does not is marked and keeps the dialog open.
 */
#include "debugviews/debuglocatedialog.h"

#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/fontscale.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "mainwindow/zorvanwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looked up at each use instead of being stored, so accept works with the debugger present at that
// moment; callers must expect null.
DebuggerInterface *debuglocatedialogEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

} // namespace

DebugLocateDialog::DebugLocateDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint),
      m_list(new ZorvanListView(this, "debug-locate-list")),
      m_problem(new QLabel(this))
{
    setModal(true);
    setWindowTitle(tr("Debug Locate"));
    setMinimumSize(scaledToFont(QSize(450, 350), this));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    m_list->addColumn(tr("Register"));
    m_list->addColumn(tr("Value"));
    // Turns sorting off. The rows have to stay in the order of registerNames, since accept sends
    // values by position.
    m_list->setSorting(-1);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRenameTriggers(true);
    layout->addWidget(m_list, 1);
    m_problem->setObjectName(QStringLiteral("debug-locate-problem"));
    m_problem->hide();
    layout->addWidget(m_problem);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(100);
    // In the order of the other dialogs' buttons; the list, first in the
    // chain, has the focus at the start.
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DebugLocateDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DebugLocateDialog::reject);

    DebuggerInterface *debugger = debuglocatedialogEngine();
    // The widgets are complete by now, so without a debugger the dialog still opens, with an empty
    // list.
    if (!debugger)
        return;
    QStringList names;
    debugger->registerNames(names);
    EvaluationContext context;
    context.frame = debugger->frameAddress(0);
    ZorvanListViewItem *last = nullptr;
    for (const QString &name : std::as_const(names)) {
        QString text;
        try {
            ExpressionValue value;
            debugger->evaluate(context, QLatin1Char('@') + name, value);
            value.resolve();
            // Assigned last, so an exception from evaluate or resolve leaves the text empty. An
            // untouched row goes through parseValue on OK too, so this text must keep a form that
            // parseValue reads.
            text = value.toText(16);
        } catch (const ParserException &) {
        } catch (const HException &) {
            // A register the engine cannot read is listed empty: the user
            // types its value or cancels.
        }
        // Passing the previous row inserts the new one after it; without that argument the order
        // of the names would not be kept.
        last = new ZorvanListViewItem(m_list, last, name, text);
        last->setRenameEnabled(1, true);
    }
}

// isHidden tells only whether the label itself was hidden, so the message is also returned while
// the dialog is not on screen.
QString DebugLocateDialog::problem() const
{
    return m_problem->isVisible() || !m_problem->isHidden() ? m_problem->text() : QString();
}

// Reads "0x1F" as 31, "010" as 8 and "10" as 10, and ignores surrounding blanks. "08" fails
// because 8 is no octal digit, and a number too large for 64 bits fails as well. Empty text
// returns false and leaves value untouched.
bool DebugLocateDialog::parseValue(const QString &text, quint64 &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toULongLong(&ok, 16);
    else if (trimmed.size() > 1 && trimmed.startsWith(QLatin1Char('0')))
        value = trimmed.mid(1).toULongLong(&ok, 8);
    else
        value = trimmed.toULongLong(&ok, 10);
    return ok;
}

void DebugLocateDialog::accept()
{
    QList<quint64> values;
    for (Q3ListViewItem *item = m_list->firstChild(); item; item = item->nextSibling()) {
        // The cast holds because the constructor fills the list with ZorvanListViewItem rows only.
        auto *row = static_cast<ZorvanListViewItem *>(item);
        quint64 value = 0;
        if (!parseValue(row->text(1), value)) {
            // Sending 0 would move the target's PC to 0 for a typo.
            row->m_columnColors.insert(1, QColor(Qt::red));
            m_list->setCurrentItem(row);
            m_list->setSelected(row, true);
            m_list->ensureItemVisible(row);
            row->repaint();
            m_problem->setText(tr("\"%1\" is not a number: type the value of %2 in hexadecimal (0x), "
                                  "octal (leading 0) or decimal.")
                                   .arg(row->text(1), row->text(0)));
            m_problem->show();
            return;
        }
        row->m_columnColors.remove(1);
        values.append(value);
    }
    m_problem->clear();
    m_problem->hide();
    if (DebuggerInterface *debugger = debuglocatedialogEngine())
        debugger->useRegisterSet(values);
    QDialog::accept();
}
