// The project window's tree: a list view that opens solution files dropped
// on it.
#pragma once

#include "gui/lists/zorvanlistview.h"

class QDropEvent;

class ProjectListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit ProjectListView(QWidget *parent = nullptr, const char *name = nullptr);

    // A drag of the current row, when it may be dragged: the row itself is
    // read from the tree's current item when it is dropped.
    QMimeData *dragObject() override;

public slots:
    // The first local ".hvProject" file, or existing ".tzp" package, among
    // the dropped addresses opens as the solution.
    void listViewDropEvent(QDropEvent *event);
};

