// Source-control operations on the project explorer's selection, the
// provider's extra commands, and the crash-test commands.
#include "ide/idewindow.h"

#include "platform/crashthread.h"
#include "projectwindow/projectwindow.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolprovider.h"
#include "sourcecontrol/sourcecontrolregistry.h"

#include <QMenu>

#include <cstdint>

// Both crash commands test this flag before anything else and do nothing while it is false, as it
// is at the start.
bool IdeWindow::crashTestEnabled = false;

// Acts on the one item selected in the project window. Without a window, a selection or a
// source-control object of the expected type, the request is dropped without a message.
void IdeWindow::runSourceControlOperation(int code)
{
    if (!projectWindow)
        return;
    ProjectItem *item = projectWindow->selectedItem();
    auto *tree = dynamic_cast<ProjectSourceControl *>(projectWindow->sourceControl());
    if (!item || !tree)
        return;
    tree->runSourceControlOperation(code, { item });
}

// One menu is served at a time. The old one is disconnected before the pointer changes, or it
// would go on calling VCSMenuAboutToShow; null just detaches it.
void IdeWindow::setSourceControlMenu(QMenu *menu)
{
    if (m_sourceControlMenu)
        disconnect(m_sourceControlMenu, nullptr, this, nullptr);
    m_sourceControlMenu = menu;
    // Only the pointers are dropped: each entry was created as a child of its menu and is deleted
    // with it.
    m_extraEntries.clear();
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToShow, this, &IdeWindow::VCSMenuAboutToShow);
}

QStringList IdeWindow::extraCommandNames() const
{
    SourceControlProvider *provider = SourceControl::instance().registry.currentProvider();
    return provider ? provider->extraCommands() : QStringList();
}

// The extra entries are rebuilt at each showing, because the current provider and its commands can
// change between two showings.
void IdeWindow::VCSMenuAboutToShow()
{
    if (!m_sourceControlMenu || !projectWindow || !projectWindow->sourceControlActive())
        return;
    for (QAction *entry : std::as_const(m_extraEntries)) {
        m_sourceControlMenu->removeAction(entry);
        delete entry;
    }
    m_extraEntries.clear();
    const QStringList names = extraCommandNames();
    for (const QString &name : names) {
        // The list's size before the append is the entry's index: 0 for the first, 2 for the
        // third.
        const int id = int(m_extraEntries.size());
        auto *entry = new QAction(name, m_sourceControlMenu);
        connect(entry, &QAction::triggered, this, [this, id] {
            activatedXtra(id);
            runXtra();
        });
        m_sourceControlMenu->addAction(entry);
        m_extraEntries.append(entry);
    }
    m_chosenExtra = QString();
}

// The provider is asked again, so the index is checked against its present commands. With three
// names, 3 is out of range and gives a null string, which runXtra takes as nothing chosen.
void IdeWindow::activatedXtra(int id)
{
    const QStringList names = extraCommandNames();
    m_chosenExtra = (id >= 0 && id < names.size()) ? names.at(id) : QString();
}

void IdeWindow::runXtra()
{
    if (m_chosenExtra.isNull())
        return;
    SourceControl::instance().runExtraCommand(m_chosenExtra);
    // The command may have changed files that are open in editors.
    refreshEditors();
}

void IdeWindow::crashTestClicked()
{
    if (!crashTestEnabled)
        return;
    // A real access fault on the GUI thread: the store goes through a
    // volatile pointer the compiler may neither drop nor turn into a trap.
    volatile std::uint32_t *volatile target = nullptr;
    *target = 0xCAFEBABE;
}

// Once past the flag test this never returns, as the loop at the end has no exit.
void IdeWindow::crashTest2Clicked()
{
    if (!crashTestEnabled)
        return;
    auto *thread = new CrashThread(this);
    thread->setObjectName(QStringLiteral("CrashThread"));
    thread->start(QThread::InheritPriority);
    // The GUI thread stays busy until the crash thread ends the process.
    for (;;)
        QThread::yieldCurrentThread();
}
