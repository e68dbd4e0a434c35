/*
 * Builds a form from the paths, map and option passed in, and lets the caller read the edited
 * state back. The child widgets are the only storage: the getters ask them directly, so they
 * return the current edits whether the dialog was accepted or not, and the caller must check the
 * result before applying them.
 */
#include "debugviews/debugsearchpathdialog.h"

#include "gui/zorvanframe.h"
#include "projectwindow/pathmapedit.h"
#include "projectwindow/qpathlistedit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

DebugSearchPathDialog::DebugSearchPathDialog(const QStringList &globalPaths, const QStringList &sessionPaths,
                                             const PathMap &map, bool useMatchingRoots, QWidget *parent,
                                             const char *name)
    : ZorvanDialog(parent, name ? name : "DebugSearchPathDialog", true, "Debug Search Dialog", QSize(630, 480))
{
    setCaption(tr("Debug Search Paths"));
    createHeader(tr("Debug Search Paths"));
    ZorvanFrame *frame = mainFrame();
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    m_global = new QPathListEdit(frame);
    m_global->setLabel(tr("&Global Search Path:"));
    m_global->setPaths(globalPaths);
    layout->addWidget(m_global);
    layout->addSpacing(20);
    m_session = new QPathListEdit(frame);
    m_session->setLabel(tr("Project &Session Search Path:"));
    m_session->setPaths(sessionPaths);
    layout->addWidget(m_session);
    layout->addSpacing(20);
    auto *mapLabel = new QLabel(tr("Project Session File &Map:"), frame);
    layout->addWidget(mapLabel);
    layout->addSpacing(1);
    m_map = new PathMapEdit(map, frame);
    m_map->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_map->setLineWidth(1);
    // The buddy makes the label's mnemonic, Alt+M, move the focus to the map editor, which
    // therefore has to exist first.
    mapLabel->setBuddy(m_map);
    // Only the map has a stretch factor, so it takes the extra height when the dialog grows.
    layout->addWidget(m_map, 1);

    createButtons(Ok | DefaultButton, Cancel | EscapeButton);
    // The check box shares the button frame; the stretch added after it keeps it at the left.
    auto *row = new QHBoxLayout(showButtonFrame());
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addSpacing(8);
    m_matchingRoots = new QCheckBox(tr("Use matching root directories"), showButtonFrame());
    m_matchingRoots->setChecked(useMatchingRoots);
    row->addWidget(m_matchingRoots);
    row->addStretch(100);
    m_global->textEdit()->setFocus();
}

QStringList DebugSearchPathDialog::globalPaths() const
{
    return m_global->paths();
}

QStringList DebugSearchPathDialog::sessionPaths() const
{
    return m_session->paths();
}

// The reference comes from the map editor, a child of the dialog, so a caller that needs the map
// after the dialog is deleted must copy it.
const PathMap &DebugSearchPathDialog::pathMap() const
{
    return m_map->pathMap();
}

bool DebugSearchPathDialog::useMatchingRootDirectories() const
{
    return m_matchingRoots->isChecked();
}
