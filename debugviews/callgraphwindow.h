// The call tree of the active project's output file: each root function with
// the functions it calls, recursively, with every function's frame size and
// its worst-case stack total. Recursion is cut and marked; a function already
// expanded elsewhere is copied only when its row is opened; show-largest
// keeps the path with the largest totals. No debug target is needed.
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <QHash>

class CallGraphListViewItem;
class OutputFileInfo;
class Q3ListViewItem;
class QToolButton;
class ZorvanAction;
class ZorvanListView;

class CallGraphWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // Calls below this depth are not followed.
    static constexpr int MaxDepth = 100;

    explicit CallGraphWindow(QWidget *parent = nullptr, const char *name = "CallGraphWindow");
    ~CallGraphWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    ZorvanAction *collapseAction() const { return m_collapse; }
    ZorvanAction *expandAction() const { return m_expand; }
    QToolButton *showLargestButton() const { return m_showLargest; }

public slots:
    void update();
    void invalidate();
    void contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int column);
    void itemExpanded(Q3ListViewItem *row);
    void selectionChanged(Q3ListViewItem *row);
    void collapse();
    void expand();
    void goToDefinition();
    void locateDisassembly();
    void showLargest(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    quint32 buildCallees(OutputFileInfo *info, CallGraphListViewItem *row, int depth);
    void copyRows(CallGraphListViewItem *target, CallGraphListViewItem *source, int depth);
    CallGraphListViewItem *currentRow() const;

    ZorvanListView *m_listView;
    ZorvanAction *m_goToDefinition;
    ZorvanAction *m_collapse;
    ZorvanAction *m_expand;
    QToolButton *m_showLargest;
    bool m_upToDate = false;
    // While the tree is built: the first complete row of each function.
    QHash<quint32, CallGraphListViewItem *> m_expanded;
};

// The process's call graph window, or null.
CallGraphWindow *callGraphWindow();
