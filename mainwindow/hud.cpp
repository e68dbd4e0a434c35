/*
 * Builds a tool window of three window groups side by side, keeps it entered in huds while it
 * lives, and lets a flag per HUD name and perspective decide its visibility until discard().
 */
#include "mainwindow/hud.h"

#include "mainwindow/perspectiverecords.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QHBoxLayout>

HUD::HUD(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_name(name)
{
    setObjectName(name);
    setWindowTitle(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(m_groups.size()); ++i) {
        // Numbered from 1: a HUD named "Left" holds "Left Group 1" to "Left Group 3".
        const QByteArray groupName = (name + QStringLiteral(" Group %1").arg(i + 1)).toUtf8();
        m_groups[i] = new WindowGroup(this, groupName.constData());
        layout->addWidget(m_groups[i]);
    }
    huds.append(this);
}

HUD::~HUD()
{
    // A switch after this must not reach the HUD any more.
    huds.removeAll(this);
}

void HUD::discard()
{
    m_discarded = true;
    hide();
}

EnvironmentPropertyValue *HUD::perspectiveVisibility(const QString &perspective)
{
    return hudPerspectiveVisibility(m_name, perspective);
}

void HUD::applyPerspective(const QString &perspective)
{
    // Without this test, a perspective whose flag is set would show the discarded HUD again.
    if (m_discarded)
        return;
    setVisible(optionFlag(perspectiveVisibility(perspective), false));
}
