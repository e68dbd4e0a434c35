// The results page of a build log. Its one addition to the base list view is
// the drag of a result: a located message dragged onto another window
// carries its location.
#pragma once

#include "gui/lists/zorvanlistview.h"

#include <QPoint>

class BuildLog;
class QMimeData;

class BuildLogListView : public ZorvanListView
{
    Q_OBJECT
public:
    BuildLogListView(BuildLog *log, QWidget *parent, const char *name = nullptr);
    ~BuildLogListView() override;

    BuildLog *buildLog() const { return m_log; }
    // The drag data of the selected item, owned by the caller; null when the
    // item has no location worth dragging (no file, or level 0).
    QMimeData *dragObject() override;
    // Scrolls the last top-level row into sight when the list next shows:
    // scrolled while hidden, it would be placed for a viewport of the wrong
    // size and the end would be cut off once shown.
    void followEndWhenShown() { m_followEndOnShow = true; }

protected:
    void showEvent(QShowEvent *event) override;
    // A log scrolled to its end stays at its end when its room changes, as
    // it does when new rows come; one scrolled back stays where it is.
    void viewportResizeEvent(QResizeEvent *event) override;
    void contentsMousePressEvent(QMouseEvent *event) override;
    void contentsMouseMoveEvent(QMouseEvent *event) override;

private:
    BuildLog *m_log;
    QPoint m_pressPosition;
    bool m_dragArmed = false;
    bool m_followEndOnShow = false;
};
