// The modal "File Difference" dialog: two texts with their captions and the
// differences between them, one row per hunk followed by its lines.
#pragma once

#include "editortools/diffengine.h"
#include "gui/zorvandialog.h"

#include <QList>
#include <QStringList>

class ZorvanListView;

class DiffDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    DiffDialog(QWidget *parent, const QString &caption1, const QStringList &lines1,
        const QString &caption2, const QStringList &lines2, const QString &heading);
    ~DiffDialog() override;

    const QList<DiffHunk> &hunks() const { return m_hunks; }
    ZorvanListView *list() const { return m_list; }

private:
    QList<DiffHunk> m_hunks;
    ZorvanListView *m_list;
};
