// The windows window: a tool window listing the open editors, alphabetically
// or grouped by file type, that saves, closes or activates the selected ones.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"
#include "mainwindow/zorvandockwindow.h"

#include <QList>
#include <QPointer>

class Edit;
class Q3Action;
class ZorvanListView;

// The row of one open editor.
class WindowListViewItem : public ZorvanListViewItem
{
public:
    WindowListViewItem(Q3ListView *parent, Q3ListViewItem *after, QWidget *editor);
    WindowListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, QWidget *editor);

    // Null once the editor is gone.
    QWidget *window() const { return m_window; }
    Edit *edit() const;

    // Against another window row, column 1 orders by line count and column 2
    // by size.
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;

private:
    QPointer<QWidget> m_window;
};

class WindowsWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit WindowsWindow(QWidget *parent = nullptr, const char *name = "WindowsWindow");

    ZorvanListView *listView() const { return m_list; }
    bool isGrouped() const { return m_grouped; }
    Q3Action *activateAction() const { return m_activate; }
    Q3Action *saveAction() const { return m_save; }
    Q3Action *closeAction() const { return m_close; }
    Q3Action *groupByTypeAction() const { return m_groupByType; }
    Q3Action *sortAlphabeticallyAction() const { return m_sortAlphabetically; }

    void populate(bool grouped);
    // The selected editors: per top-level row, its selected children, then
    // the row itself when it is a selected editor row.
    QList<QWidget *> selectedWindows() const;
    // The editor's row among the item, its descendants and its following
    // siblings; null when none.
    static WindowListViewItem *findWindowItem(Q3ListViewItem *item, const QWidget *editor);

    QString defaultPerspectiveLayout(const QString &perspective) override;

public slots:
    void refresh();
    void sortAlphabetically(bool on);
    void groupByType(bool on);
    void close();
    void save();
    void print();
    void activate();
    void selectionChanged();
    void settingChanged(const QString &key);

private:
    void showDetails(bool on);

    ZorvanListView *m_list;
    bool m_grouped = true;
    bool m_detailsShown = false;
    Q3Action *m_activate;
    Q3Action *m_save;
    Q3Action *m_close;
    Q3Action *m_groupByType;
    Q3Action *m_sortAlphabetically;
};
