// Shows a path map, file mappings first and then directory mappings, and
// lets the user delete them. It edits its own copy; the owner copies the
// map back only when its dialog is accepted.
#pragma once

#include "foundation/pathmap.h"
#include "gui/lists/zorvanlistview.h"

class PathMapEdit : public ZorvanListView
{
    Q_OBJECT
public:
    PathMapEdit(const PathMap &map, QWidget *parent = nullptr, const char *name = nullptr);

    const PathMap &pathMap() const { return m_map; }

public slots:
    // Lists the copy again.
    void update();
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void deleteCurrentMapping();
    void deleteAllMappings();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PathMap m_map;
};
