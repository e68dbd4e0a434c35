#include "debugviews/executioncountwindow.h"

#include "debugviews/elistviewitem.h"
#include "foundation/debugger/debuggerinterface.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/zorvanwindow.h"

#include <QTimer>

namespace {

DebuggerInterface *executioncountwindowEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

} // namespace

ExecutionCountWindow::ExecutionCountWindow(QWidget *parent, const char *name)
    : DisplayWindow(parent, name), m_listView(new ZorvanListView(this, "execution-count-list")), m_timer(new QTimer(this))
{
    setWindowTitle(tr("Execution Counts"));
    m_listView->addColumn(tr("Address"));
    m_listView->addColumn(tr("Count"));
    m_listView->addColumn(tr("Text"));
    m_listView->setColumnAlignment(1, Qt::AlignRight);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setSorting(-1);
    mainLayout()->addWidget(m_listView);
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &ExecutionCountWindow::gotoSource);
    connect(m_timer, &QTimer::timeout, this, &ExecutionCountWindow::timerUpdate);
}

ExecutionCountWindow::~ExecutionCountWindow() = default;

void ExecutionCountWindow::update()
{
    m_listView->clear();
    DebuggerInterface *debugger = executioncountwindowEngine();
    if (!debugger)
        return;
    Q3ListViewItem *last = nullptr;
    for (const ExecutionCount &count : debugger->executionCounts())
        last = new EListViewItem(m_listView, last, count.address, count.count, count.text);
}

QStringList ExecutionCountWindow::lines()
{
    QStringList result;
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling())
        result.append(row->text(0) + QLatin1Char('\t') + row->text(1) + QLatin1Char('\t') + row->text(2));
    return result;
}

void ExecutionCountWindow::timerUpdate()
{
    if (!mainWindow || mainWindow->debugState() == ZorvanWindow::TargetStopped || !isVisible())
        return;
    guardedUpdate();
}

void ExecutionCountWindow::switched(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::switched(project, configuration);
}

void ExecutionCountWindow::gotoSource(Q3ListViewItem *item)
{
    auto *row = dynamic_cast<EListViewItem *>(item);
    if (!row)
        return;
    if (mainWindow)
        mainWindow->locateToPC(row->address());
    m_listView->setSelected(row, true);
}

void ExecutionCountWindow::autoRefresh()
{
    m_autoRefresh = !m_autoRefresh;
    if (m_autoRefresh)
        m_timer->start(RefreshInterval);
    else
        m_timer->stop();
}

void ExecutionCountWindow::clear()
{
    m_listView->clear();
    if (DebuggerInterface *debugger = executioncountwindowEngine())
        debugger->clearExecutionCounts();
}
