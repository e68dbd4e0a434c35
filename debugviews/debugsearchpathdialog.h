// "Debug Search Paths": where the debugger looks for source files, the
// global search path, the project session's search path and its map of
// source paths to local paths, and the matching-roots option. The dialog
// edits copies; the caller reads them back after OK.
#pragma once

#include "foundation/pathmap.h"
#include "gui/zorvandialog.h"

#include <QStringList>

class PathMapEdit;
class QCheckBox;
class QPathListEdit;

class DebugSearchPathDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    DebugSearchPathDialog(const QStringList &globalPaths, const QStringList &sessionPaths, const PathMap &map,
                          bool useMatchingRoots, QWidget *parent = nullptr, const char *name = nullptr);

    QPathListEdit *globalPathEdit() const { return m_global; }
    QPathListEdit *sessionPathEdit() const { return m_session; }
    PathMapEdit *mapEdit() const { return m_map; }
    QCheckBox *matchingRootsBox() const { return m_matchingRoots; }

    QStringList globalPaths() const;
    QStringList sessionPaths() const;
    const PathMap &pathMap() const;
    bool useMatchingRootDirectories() const;

private:
    QPathListEdit *m_global;
    QPathListEdit *m_session;
    PathMapEdit *m_map;
    QCheckBox *m_matchingRoots;
};
