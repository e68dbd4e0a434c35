/*
 * Runs the project's threads script to fill the lists, and switches the debugger to the registers
 * of a picked row. start and switched read the settings and call reload, which rebuilds the
 * columns and the tables menu and, unless the script fails, ends in update, which fills the rows.
 * Each run gets its context from newContext and goes through runScript. m_scriptActive gates
 * update: it is off after a failed reload and while switchToThread refreshes the main window.
 */
#include "threadswindow.h"

#include "debugviews/threadswindowescontext.h"
#include "debugviews/threadswindowlistviewitem.h"
#include "foundation/bookmark.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/directories.h"
#include "foundation/punctuationprovider.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "script/esatom.h"
#include "script/esexception.h"
#include "script/esnativeglobal.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// The QPointer turns null by itself when the window is deleted, so threadsWindow does not hand out
// a dangling pointer. The window constructed last is the one held.
QPointer<ThreadsWindow> &threadswindowWindowSlot()
{
    static QPointer<ThreadsWindow> window;
    return window;
}

QString propertyText(ESContext *context, ESObject *object, const char *name)
{
    const ESValue value = context->getProperty(object, internName(QLatin1StringView(name)));
    return value.isUndefined() ? QString() : context->toString(value);
}

} // namespace

ThreadsWindow *threadsWindow()
{
    return threadswindowWindowSlot();
}

ThreadsWindow::ThreadsWindow(QWidget *parent, const char *name) : DisplayWindow(parent, name)
{
    setWindowTitle(tr("Threads"));
    auto *bar = new QHBoxLayout;
    m_tablesButton = new QToolButton(this);
    m_tablesButton->setText(tr("Tables"));
    m_tablesButton->setPopupMode(QToolButton::InstantPopup);
    m_tablesMenu = new QMenu(m_tablesButton);
    m_tablesButton->setMenu(m_tablesMenu);
    m_tablesButton->setEnabled(false);
    bar->addWidget(m_tablesButton);
    // The window's commands, enabled by a reload that has a script.
    const auto command = [&](const QString &text, const QString &tip, void (ThreadsWindow::*slot)()) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(tip);
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, slot);
        bar->addWidget(button);
        return button;
    };
    m_reloadButton = command(tr("Reload"), tr("Run the threads script again"), &ThreadsWindow::reload);
    m_editScriptButton
        = command(tr("Edit Script"), tr("Open the threads script in an editor"), &ThreadsWindow::editScript);
    bar->addStretch(100);
    mainLayout()->addLayout(bar);
    m_mainList = new ZorvanListView(this, "threads-list");
    m_mainList->setAllColumnsShowFocus(true);
    mainLayout()->addWidget(m_mainList);
    for (int number = 0; number < tableCount; ++number) {
        m_tables[number] = new ZorvanListView(this, "threads-table");
        m_tables[number]->hide();
        mainLayout()->addWidget(m_tables[number]);
    }
    connect(m_mainList, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *) { switchToThread(); });
    connect(m_tablesMenu, &QMenu::triggered, this, &ThreadsWindow::activated);
    threadswindowWindowSlot() = this;
}

ThreadsWindow::~ThreadsWindow() = default;

void ThreadsWindow::setScript(const Path &script, int maximum)
{
    m_scriptPath = script;
    m_maximum = maximum;
}

void ThreadsWindow::readProjectSettings(ProjectElement *project, const QString &configuration)
{
    if (!project && projectWindow)
        project = projectWindow->getActiveProject();
    const QString inConfiguration
        = configuration.isEmpty() && mainWindow ? mainWindow->buildConfiguration() : configuration;
    Path script;
    int maximum = DefaultMaximum;
    // Without a project or a project system the path stays empty; reload then runs no script and
    // update returns at once.
    if (project && projectSystem) {
        const auto value = [&](ProjectSystem::PropertyRole role) {
            const PropertyClass *propertyClass = projectSystem->roleClass(role);
            return propertyClass ? projectSystem->expandedPropertyValue(project, propertyClass, inConfiguration)
                                       .trimmed()
                                 : QString();
        };
        const QString scriptText = value(ProjectSystem::ThreadsScriptFileRole);
        if (!scriptText.isEmpty())
            script = Path(QDir(ProjectSystem::elementDirectory(project)).absoluteFilePath(scriptText));
        bool isNumber = false;
        // Base 0 follows the C prefixes: 0x20 reads as 32 and 010 as 8. An empty text, a word or 0
        // leaves DefaultMaximum in place.
        const int set = value(ProjectSystem::ThreadMaximumRole).toInt(&isNumber, 0);
        if (isNumber && set >= 1)
            maximum = set;
    }
    setScript(script, maximum);
}

int ThreadsWindow::registerCount() const
{
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!debugger)
        return -1;
    QStringList names;
    debugger->registerNames(names);
    return int(names.size());
}

std::unique_ptr<ESContext> ThreadsWindow::newContext()
{
    auto context = std::make_unique<ThreadsWindowESContext>();
    initializeContext(context.get());
    if (mainWindow)
        mainWindow->registerScriptContext(context.get());
    return context;
}

ESCompletion ThreadsWindow::runScript(ESContext *context, const QString &extra)
{
    const QString path = m_scriptPath.absFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (mainWindow)
            mainWindow->displayError(tr("Cannot open: ") + path);
        return ESCompletion();
    }
    // The added line feed keeps extra on a line of its own, even when the file ends in a line
    // comment without a line feed.
    const QString text = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    file.close();

    auto threads = std::make_unique<ThreadsWindowScriptObjectClass>(m_mainList, m_tables, m_maximum,
                                                                     registerCount());
    threads->install(context);
    static_cast<ESNativeGlobal *>(context->globalClass())->addLoadPath(installationDirectory());
    ESCompletion completion;
    try {
        // The completion value is that of the last statement, so extra decides what the caller
        // gets back: a bare name yields its value, a call its result.
        completion = context->evaluate(path, text + extra);
    } catch (const ESFatalError &error) {
        // A fatal error is turned into an ordinary throw with a string value, so callers need to
        // test only the completion type.
        completion.type = ESCompletion::Throw;
        completion.value = context->newString(QString::fromStdString(error.message()));
    }
    if (completion.type == ESCompletion::Throw)
        reportThrow(context, completion, threads->limitReached());
    // A script may have kept a method for the next run of its context: the
    // class stays until the context goes, refusing calls.
    threads->retire();
    m_retiredClasses.push_back(std::move(threads));
    return completion;
}

void ThreadsWindow::reportThrow(ESContext *context, const ESCompletion &completion, bool limitReached)
{
    QWidget *parent = mainWindow;
    // Once a run has hit the limit, its throw is reported as the limit, whatever value was thrown.
    // m_limitReported stays set after the first notice, so later runs that hit the limit show no
    // message.
    if (limitReached) {
        if (m_limitReported)
            return;
        ZorvanMessageBox::popup(3, parent, QString(), tr("Threads Window"),
                                tr("Maximum thread number %1 to display has been reached. The project "
                                   "property Thread Maximum sets this value.")
                                    .arg(m_maximum),
                                ZorvanDialog::Ok);
        m_limitReported = true;
        return;
    }
    const ESValue thrown = completion.value;
    if (thrown.isObject()
        && (thrown.object == context->errorPrototype(ESNativeKind::Error)
            || context->hasPrototype(context->errorPrototype(ESNativeKind::Error), thrown))) {
        ESObject *error = thrown.object;
        // A missing lineNumber converts to 0, which stands for no known line: the location text
        // and the Go To button are then left out.
        const int line = context->toInt32(context->getProperty(error, internName(QStringLiteral("lineNumber"))));
        const QString fileName = propertyText(context, error, "fileName");
        const QString sourceLine = propertyText(context, error, "sourceLine");
        const QString message = propertyText(context, error, "message");
        QString text;
        if (line >= 1)
            text = tr("At line %1 of %2").arg(line).arg(QDir::toNativeSeparators(fileName).toHtmlEscaped());
        if (!sourceLine.isEmpty())
            text += QStringLiteral("\n\n") + tr("Source line in error: ") + sourceLine.toHtmlEscaped();
        while (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        const QString heading = tr("Script runtime error") + QLatin1Char(' ')
                                + PunctuationProvider::instance().emDash() + QLatin1Char(' ') + message;
        const int answer = line >= 1 ? ZorvanMessageBox::popup(3, parent, QString(), heading, text,
                                                               ZorvanDialog::GoTo, ZorvanDialog::Ok)
                                     : ZorvanMessageBox::popup(3, parent, QString(), heading, text,
                                                               ZorvanDialog::Ok);
        if (answer == ZorvanDialog::GoTo && mainWindow)
            mainWindow->locateBookmark(Bookmark(Path(m_scriptPath.absFilePath()), line));
        return;
    }
    ZorvanMessageBox::popup(3, parent, QString(), tr("Script runtime error"),
                            (tr("Uncaught exception: ") + context->toString(thrown)).toHtmlEscaped(),
                            ZorvanDialog::Ok);
}

// The order matters: objects in the context may still point at the classes, so clearing
// m_retiredClasses first would leave them pointing at freed memory. One context can have several
// classes, one for each run, as when reload runs the script twice.
void ThreadsWindow::discard(std::unique_ptr<ESContext> &context)
{
    context.reset();
    m_retiredClasses.clear();
}

void ThreadsWindow::clearRows()
{
    // Clearing the list deletes its items, so the pointer to one of them is dropped first.
    m_currentThread = nullptr;
    m_mainList->clear();
    for (ZorvanListView *table : m_tables)
        table->clear();
}

// Rebuilds what the script defines. A first run ends in the bare name init, whose value tells
// whether the script has one. If it does, a second run in the same context calls it; if not, three
// default columns are added. Both runs execute the whole script, and rows left by them are dropped
// when update clears the lists before its own run.
void ThreadsWindow::reload()
{
    clearRows();
    for (ZorvanListView *list : m_tables) {
        while (list->columns() > 0)
            list->removeColumn(list->columns() - 1);
        list->hide();
    }
    while (m_mainList->columns() > 0)
        m_mainList->removeColumn(m_mainList->columns() - 1);
    // The display state is reset before the runs and read after them, when the menu is rebuilt
    // from the table names it then holds.
    threadsDisplayState().reset();

    m_reloadButton->setEnabled(!m_scriptPath.isEmpty());
    m_editScriptButton->setEnabled(!m_scriptPath.isEmpty());
    if (!m_scriptPath.isEmpty()) {
        std::unique_ptr<ESContext> context = newContext();
        ESCompletion completion = runScript(context.get(), QStringLiteral("init\n"));
        // A script that failed before init could run lists nothing more: its
        // error has been shown once.
        if (completion.value.isString() || completion.type == ESCompletion::Throw) {
            discard(context);
            // With the flag off update returns at once, so a refresh does not run the failing
            // script again.
            m_scriptActive = false;
            return;
        }
        m_scriptActive = true;
        if (!completion.value.isUndefined()) {
            runScript(context.get(), QStringLiteral("init()\n"));
        } else {
            m_mainList->addColumn(tr("Id"));
            m_mainList->addColumn(tr("Priority"));
            m_mainList->addColumn(tr("State"));
            m_mainList->setResizeMode(Q3ListView::LastColumn);
            m_mainList->header()->show();
        }
        discard(context);
    }
    m_tablesMenu->clear();
    for (const QString &name : threadsDisplayState().tableNames) {
        QAction *action = m_tablesMenu->addAction(name);
        action->setCheckable(true);
        action->setChecked(threadsDisplayState().shownTables.contains(name));
    }
    m_tablesButton->setEnabled(!m_tablesMenu->actions().isEmpty());
    update();
}

// Only rows are replaced; columns and the tables menu stay as reload left them. Each update has a
// fresh context, so script variables do not carry over from one to the next.
void ThreadsWindow::update()
{
    if (m_scriptPath.isEmpty() || !m_scriptActive)
        return;
    // The script's top level lists the threads; each run starts from empty
    // lists so that a script need not clear them itself.
    clearRows();
    std::unique_ptr<ESContext> context = newContext();
    runScript(context.get(), QStringLiteral("\n"));
    discard(context);
}

QStringList ThreadsWindow::lines()
{
    QStringList result;
    // The iterator visits child rows too, so nested rows come out as lines of their own. The
    // further tables are not included.
    for (Q3ListViewItemIterator it(m_mainList); it.current(); ++it) {
        QStringList cells;
        for (int column = 0; column < m_mainList->columns(); ++column)
            cells.append(it.current()->text(column));
        result.append(cells.join(QLatin1Char('\t')));
    }
    return result;
}

void ThreadsWindow::start(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::start(project, configuration);
    readProjectSettings(project, configuration);
    reload();
}

void ThreadsWindow::switched(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::switched(project, configuration);
    readProjectSettings(project, configuration);
    reload();
}

void ThreadsWindow::reset()
{
    DisplayWindow::reset();
    clearRows();
}

// Handles three kinds of row: one that already holds registers applies them, one with a thread
// number asks the script for them, and one with number 0 and no registers has the debugger restore
// its register set. For thread 5 the script is run with getregs(5) as its last line.
void ThreadsWindow::switchToThread()
{
    auto *row = dynamic_cast<ThreadsWindowListViewItem *>(m_mainList->currentItem());
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!row || !debugger)
        return;
    if (row->registers) {
        debugger->useRegisterSet(*row->registers);
        m_currentThread = row;
    } else if (row->threadNumber != 0) {
        std::unique_ptr<ESContext> context = newContext();
        const ESCompletion completion
            = runScript(context.get(), QStringLiteral("getregs(%1)\n").arg(row->threadNumber));
        if (completion.type != ESCompletion::Throw && completion.value.isObject()) {
            int count = 0;
            std::unique_ptr<qint32[]> values;
            try {
                values = context->toIntArray(completion.value, &count);
            } catch (const ESException &) {
                // A debugger is present here, so registerCount is at least 0 and -1 fails the
                // comparison below, which leads to the message.
                count = -1;
            }
            // The numbers sit in an array owned by values, so the context can go before they are
            // used.
            discard(context);
            const int expected = registerCount();
            if (count != expected) {
                // The engine reads one value per register; a shorter set would be read past its end.
                ZorvanMessageBox::popup(3, mainWindow, QString(), tr("Script runtime error"),
                                        tr("getregs(%1) returned %2 register values; the target has %3.")
                                            .arg(row->threadNumber).arg(count).arg(expected),
                                        ZorvanDialog::Ok);
                return;
            }
            QList<quint64> set;
            // Going through quint32 widens with zeros: a script value of -1 becomes 0xFFFFFFFF,
            // not a 64-bit number with all bits set.
            for (int i = 0; i < count; ++i)
                set.append(quint32(values[i]));
            // Kept in the row, the registers spare the next pick a script run; they go when
            // clearRows deletes the row.
            row->registers = set;
            debugger->useRegisterSet(set);
            m_currentThread = row;
        }
    } else {
        debugger->restoreRegisterSet();
        m_currentThread = nullptr;
    }
    // While the flag is off update returns at once. A refresh set off by showNextStatement would
    // otherwise clear the lists, and with them the picked row and m_currentThread.
    m_scriptActive = false;
    if (mainWindow)
        mainWindow->showNextStatement();
    m_scriptActive = true;
    m_mainList->triggerUpdate();
}

void ThreadsWindow::activated(QAction *action)
{
    // The set decides, and the check mark is made to match it, whatever the click itself did to
    // the checkable action.
    QSet<QString> &shown = threadsDisplayState().shownTables;
    const QString name = action->text();
    if (shown.contains(name)) {
        shown.remove(name);
        action->setChecked(false);
    } else {
        shown.insert(name);
        action->setChecked(true);
    }
    // reload clears the menu and so deletes the action whose signal is being handled; the zero
    // timer puts that off until control is back in the event loop.
    QTimer::singleShot(0, this, &ThreadsWindow::reload);
}

void ThreadsWindow::editScript()
{
    if (!m_scriptPath.isEmpty() && mainWindow)
        mainWindow->openTextFile(Path(m_scriptPath.absFilePath()), 0);
}
