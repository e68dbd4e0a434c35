// The confirmation dialog of a source-control operation: the offered files
// with check boxes, a comment for Commit and Lock, and the choice whether
// to show the dialog next time.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvandialog.h"
#include "projectwindow/vcsrecords.h"

class ProjectItem;
class ProjectSourceControl;
class Q3ListViewItem;
class QCheckBox;
class QLineEdit;
class ZorvanListView;

// The state icon of a record: unknown, then by flags (conflict, modified,
// added, removed, clean) for a controlled item, else not controlled.
const QPixmap *vcsStateIcon(const VcsRecord &record);

class SourceCodeControlMultiDialogCheckBoxItem : public ZorvanListViewItem
{
public:
    SourceCodeControlMultiDialogCheckBoxItem(
        ZorvanListView *view, Q3ListViewItem *after, ProjectItem *item, const QString &repositoryPath);

    ProjectItem *projectItem() const { return m_item; }
    const QPixmap *pixmap(int column) const override;
    const QPixmap *stateIcon() const;

private:
    ProjectItem *m_item;
};

class SourceCodeControlMultiDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // code: the operation without bits; hasSetting adds the show-again box.
    SourceCodeControlMultiDialog(QWidget *parent, int code, bool hasSetting,
        ProjectSourceControl *tree = nullptr);
    ~SourceCodeControlMultiDialog() override;

    ZorvanListView *list() const { return m_list; }
    QLineEdit *commentEdit() const { return m_comment; }
    QCheckBox *showAgainCheckBox() const { return m_showAgain; }

public slots:
    void doubleClicked(Q3ListViewItem *item, const QPoint &position, int column);

private:
    ProjectSourceControl *m_tree;
    ZorvanListView *m_list;
    QLineEdit *m_comment = nullptr;
    QCheckBox *m_showAgain = nullptr;
};
