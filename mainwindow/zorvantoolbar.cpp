/*
 * Writes a tool bar's visibility into the record of the current perspective whenever Qt reports a
 * change, unless the process-wide mute is set or no main window has a perspective.
 */
#include "mainwindow/zorvantoolbar.h"

#include "mainwindow/perspectiverecords.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"

bool ZorvanToolBar::s_muted = false;

ZorvanToolBar::ZorvanToolBar(const QString &caption, QWidget *parent, const char *name)
    : QToolBar(caption, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    connect(this, &QToolBar::visibilityChanged, this, &ZorvanToolBar::toolbarVisibilityChanged);
}

EnvironmentPropertyValue *ZorvanToolBar::perspectiveVisibility(const QString &perspective,
                                                               bool defaultShown)
{
    return toolbarPerspectiveVisibility(this, perspective, defaultShown);
}

void ZorvanToolBar::setStretchableWidget(QWidget *widget)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
}

void ZorvanToolBar::toolbarVisibilityChanged(bool visible)
{
    // Without a perspective there is nothing to remember the choice in.
    if (s_muted || !mainWindow || mainWindow->perspective().isEmpty())
        return;
    // The default given here has no lasting effect, because setValue overwrites it at once.
    perspectiveVisibility(mainWindow->perspective(), false)->setValue(visible);
}

void ZorvanToolBar::toggleVisible()
{
    // isHidden is the bar's own state. Under a hidden main window a bar is not visible yet not
    // hidden either, and testing isVisible would then show it instead of hiding it.
    setVisible(isHidden());
}

ToolBarDecoration::ToolBarDecoration(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(3);
}
