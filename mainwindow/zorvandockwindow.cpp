/*
 * Lists each tool window in the global dockWindows from its constructor to its destructor, and
 * ties its optional strip of tools to an option. showToolbar and hideToolbar write the option and
 * leave the strip alone; settingChanged, connected to the environment settings' signal, is what
 * sets the strip's visibility.
 */
#include "mainwindow/zorvandockwindow.h"

#include "gui/qt3/q3action.h"
#include "gui/widgetstrip.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QVBoxLayout>

ZorvanDockWindow::ZorvanDockWindow(QWidget *parent, const char *name)
    : QWidget(parent)
    , m_mainLayout(new QVBoxLayout(this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    if (!dockWindows)
        dockWindows = new QList<ZorvanDockWindow *>;
    dockWindows->append(this);
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
            &ZorvanDockWindow::settingChanged);
}

ZorvanDockWindow::~ZorvanDockWindow()
{
    if (dockWindows)
        dockWindows->removeAll(this);
}

QString ZorvanDockWindow::defaultPerspectiveLayout(const QString &)
{
    return QString();
}

WidgetStrip *ZorvanDockWindow::dockToolbar()
{
    // settingChanged ignores changes until there is a strip, so a new one asks for its state at
    // once by passing its own option's name. An option set after this call is not applied until
    // its next change.
    if (!m_dockToolbar) {
        m_dockToolbar = new WidgetStrip(this, "DockToolbar");
        if (m_dockToolbar->layout())
            m_dockToolbar->layout()->setContentsMargins(2, 2, 2, 2);
        m_mainLayout->insertWidget(0, m_dockToolbar, 0, Qt::AlignTop);
        if (m_toolbarOption)
            settingChanged(optionName(m_toolbarOption));
    }
    return m_dockToolbar;
}

void ZorvanDockWindow::showToolbar()
{
    if (m_toolbarOption)
        m_toolbarOption->setValue(true);
}

void ZorvanDockWindow::hideToolbar()
{
    if (m_toolbarOption)
        m_toolbarOption->setValue(false);
}

void ZorvanDockWindow::settingChanged(const QString &key)
{
    // The signal carries the key of whichever setting changed, so other options' keys are dropped
    // here.
    if (!m_toolbarOption || !m_dockToolbar || key != optionName(m_toolbarOption))
        return;
    m_dockToolbar->setVisible(optionFlag(m_toolbarOption, true));
}
