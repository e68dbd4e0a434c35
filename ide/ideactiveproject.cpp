// The active project and build configuration: their combo boxes and menus.
#include "ide/idewindow.h"

#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/menutitle.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/texticonlabel.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/configurationselector.h"
#include "projectwindow/projectselector.h"
#include "projectwindow/projectwindow.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QMenu>

namespace {

// A null project means the solution's own configurations. Without a project system or an open
// solution the list is empty, which callers must expect.
QStringList configurationNamesOf(ProjectElement *project)
{
    if (!projectSystem)
        return {};
    ProjectElement *element = project ? project : projectSystem->solution();
    return element ? projectSystem->configurationNames(element, 4) : QStringList();
}

ProjectElement *activeProjectElement()
{
    return projectWindow ? projectWindow->getActiveProject() : nullptr;
}

QPixmap configurationPicture()
{
    const QPixmap *picture = configurationPixmap();
    return picture ? *picture : QPixmap();
}

// The chooser is the menu's one entry and takes its keys; when the quick
// command has a key, a tip names it below.
void putChooserIntoMenu(QMenu *menu, QWidget *chooser, int width, QAction *quickCommand)
{
    chooser->setMinimumWidth(scaledToFont(width, chooser));
    if (chooser->layout())
        chooser->layout()->setContentsMargins(1, 1, 1, 1);
    // An embedded widget does not dismiss a menu as an ordinary entry does, so its closing signal
    // is connected to the menu's close.
    auto *entry = new QTx::SingleWidgetAction(chooser, menu);
    menu->addAction(entry);
    QObject::connect(entry, &QTx::SingleWidgetAction::widgetClosed, menu, &QMenu::close);
    // Passes the menu's keyboard focus to the chooser, so typing reaches it without a click.
    menu->setFocusProxy(chooser);
    if (!quickCommand || quickCommand->shortcut().isEmpty())
        return;
    menu->addAction(new MenuTitleAction(QStringLiteral("Tip"), menu));
    auto *tip = new TextIconLabel(menu, "quick-command-tip");
    if (const QPixmap *info = infoPixmap())
        tip->setSegmentPixmap(0, *info);
    // With the shortcut Ctrl+P the tip reads " You can access this quickly using Ctrl+P", in the
    // platform's own key names.
    tip->setSegmentText(0, QStringLiteral(" You can access this quickly using ")
                                   + quickCommand->shortcut().toString(QKeySequence::NativeText));
    tip->setBackgroundRole(QPalette::Base);
    tip->setAutoFillBackground(true);
    menu->addAction(new QTx::SingleWidgetAction(tip, menu));
}

} // namespace

// Made hidden at first use, so a const getter has to cast for the parent and the receiver.
// textActivated reports user choices alone, so selecting an entry from code does not activate a
// project again.
QComboBox *IdeWindow::activeProjectComboBox() const
{
    if (!m_projectCombo) {
        auto *self = const_cast<IdeWindow *>(this);
        m_projectCombo = new QComboBox(self);
        m_projectCombo->setObjectName(QStringLiteral("ActiveProjectComboBox"));
        m_projectCombo->hide();
        connect(m_projectCombo, &QComboBox::textActivated, self, &IdeWindow::setActiveProject);
    }
    return m_projectCombo;
}

// Made on demand like the project box. It reports the index rather than the text, since the last
// entry is a command and the index overload tells it apart.
QComboBox *IdeWindow::configurationComboBox() const
{
    if (!m_configurationCombo) {
        auto *self = const_cast<IdeWindow *>(this);
        m_configurationCombo = new QComboBox(self);
        m_configurationCombo->setObjectName(QStringLiteral("BuildConfigurationComboBox"));
        m_configurationCombo->hide();
        connect(m_configurationCombo, &QComboBox::activated, self,
                qOverload<int>(&IdeWindow::setBuildConfiguration));
    }
    return m_configurationCombo;
}

QString IdeWindow::buildConfiguration() const
{
    // The box's entries are the configurations, a separator and the edit
    // entry; before it is made or filled the remembered name stands.
    if (!m_configurationCombo)
        return ZorvanWindow::buildConfiguration();
    const int index = m_configurationCombo->currentIndex();
    // With Debug, Release, the separator and the edit entry the count is 4, so indexes 0 and 1
    // pass. With no configurations the count is 2 and no index passes, which leaves the remembered
    // name.
    if (index >= 0 && index < m_configurationCombo->count() - 2)
        return m_configurationCombo->itemText(index);
    return ZorvanWindow::buildConfiguration();
}

// Remembers the name, then refills the box for the active project and selects it. If the project
// has configurations but not this one, the first is chosen and remembered instead, so the result
// can differ from the name passed in.
void IdeWindow::setBuildConfiguration(const QString &name)
{
    ZorvanWindow::setBuildConfiguration(name);
    configurationComboBox();
    const QSignalBlocker blocker(m_configurationCombo);
    m_configurationCombo->clear();
    const QStringList names = configurationNamesOf(activeProjectElement());
    for (const QString &configuration : names)
        m_configurationCombo->addItem(configurationPicture(), configuration);
    if (!names.isEmpty()) {
        // A name not found gives -1, raised to 0: "Old" against Debug and Release selects Debug.
        const int index = std::max(0, int(names.indexOf(name)));
        m_configurationCombo->setCurrentIndex(index);
        // Calls the index overload, which stores the name actually selected and sets the project's
        // target device for it.
        setBuildConfiguration(index);
    }
    // These two rows come last, and buildConfiguration() relies on that when it leaves out the
    // final two.
    m_configurationCombo->insertSeparator(m_configurationCombo->count());
    m_configurationCombo->addItem(configurationPicture(), QLatin1String(editConfigurationsText));
}

// Handles a choice in the box: the edit entry opens the configuration editor, anything else with a
// text becomes the current configuration. Indexes out of range are ignored.
void IdeWindow::setBuildConfiguration(int index)
{
    if (!m_configurationCombo || index < 0 || index >= m_configurationCombo->count())
        return;
    if (m_configurationCombo->itemText(index) == QLatin1String(editConfigurationsText)) {
        // The edit entry is a command, not a configuration: the box shows
        // the configuration it showed before (the editor may have renamed
        // or removed configurations, so the box is filled again).
        const QString previous = m_previousConfiguration;
        // The earlier name was copied first, because choosing a configuration while the editor
        // runs would overwrite the member.
        editProjectConfigurations();
        setBuildConfiguration(previous);
        return;
    }
    // The separator has no text, so it is ignored here.
    const QString name = m_configurationCombo->itemText(index);
    if (name.isEmpty())
        return;
    // Kept for the edit entry, which has to return to the last real configuration.
    m_previousConfiguration = name;
    ZorvanWindow::setBuildConfiguration(name);
    setTargetDeviceName(activeProjectElement(), name);
}

// Refills the project box after the active project has changed, then the configuration box to
// match. A null project leaves the box without a selection.
void IdeWindow::activeProjectChanged(ProjectElement *project)
{
    activeProjectComboBox();
    const QSignalBlocker blocker(m_projectCombo);
    m_projectCombo->clear();
    if (projectSystem)
        m_projectCombo->addItems(projectSystem->projectNames());
    const QString name = project ? ProjectSystem::elementName(project) : QString();
    m_projectCombo->setCurrentIndex(m_projectCombo->findText(name));
    // The base class version only, since this class's own setActiveProject would ask for the
    // project to be activated again.
    ZorvanWindow::setActiveProject(name);
    // The argument is read before the box is refilled, so it is the previous project's
    // configuration. A shared name such as "Release" therefore survives the switch; otherwise the
    // new project's first one is taken.
    setBuildConfiguration(buildConfiguration());
}

// Remembers the name, then activates the project that bears it.
void IdeWindow::setActiveProject(const QString &name)
{
    ZorvanWindow::setActiveProject(name);
    setActiveProjectByName(name);
}

void IdeWindow::activeProjectSelected(QAction *entry)
{
    if (entry)
        setActiveProject(entry->text());
}

void IdeWindow::activeConfigurationSelected(QAction *entry)
{
    if (entry)
        setBuildConfiguration(entry->text());
}

// The menu object is made once and kept; its contents are rebuilt each time it is about to show.
QMenu *IdeWindow::activeProjectMenu()
{
    if (!m_projectMenu) {
        m_projectMenu = new QMenu(this);
        m_projectMenu->setObjectName(QStringLiteral("ActiveProjectMenu"));
        connect(m_projectMenu, &QMenu::aboutToShow, this,
                &IdeWindow::activeProjectMenuAboutToShow);
    }
    return m_projectMenu;
}

QMenu *IdeWindow::configurationMenu()
{
    if (!m_configurationMenu) {
        m_configurationMenu = new QMenu(this);
        m_configurationMenu->setObjectName(QStringLiteral("BuildConfigurationMenu"));
        connect(m_configurationMenu, &QMenu::aboutToShow, this,
                &IdeWindow::activeConfigurationMenuAboutToShow);
    }
    return m_configurationMenu;
}

// Also asked for by the menu, which reads its shortcut for the tip. The lambda drops the checked
// flag that triggered passes.
ZorvanAction *IdeWindow::findProjectCommand()
{
    if (!m_findProjectCommand) {
        const QString text = tr("Find Project");
        m_findProjectCommand
            = new ZorvanAction(text, QIcon(), text, QKeySequence(), this, "FindProject");
        connect(m_findProjectCommand, &QAction::triggered, this, [this] { findProject(); });
    }
    return m_findProjectCommand;
}

ZorvanAction *IdeWindow::findConfigurationCommand()
{
    if (!m_findConfigurationCommand) {
        const QString text = tr("Find Build Configuration");
        m_findConfigurationCommand = new ZorvanAction(text, QIcon(), text, QKeySequence(), this,
                                                      "FindBuildConfiguration");
        connect(m_findConfigurationCommand, &QAction::triggered, this,
                [this] { findBuildConfiguration(); });
    }
    return m_findConfigurationCommand;
}

// Starts with a new chooser at each opening, as clear() deletes the entries the menu owns. The
// choice comes back through setActiveProject.
void IdeWindow::activeProjectMenuAboutToShow()
{
    QMenu *menu = activeProjectMenu();
    menu->clear();
    auto *selector = new ProjectSelector(menu, "active-project-selector");
    connect(selector, &ProjectSelector::projectSelected, this, &IdeWindow::setActiveProject);
    putChooserIntoMenu(menu, selector, 370, findProjectCommand());
}

void IdeWindow::activeConfigurationMenuAboutToShow()
{
    QMenu *menu = configurationMenu();
    menu->clear();
    // The chooser applies the choice itself.
    putChooserIntoMenu(menu, new ConfigurationSelector(menu, "configuration-selector"), 350,
                       findConfigurationCommand());
}
