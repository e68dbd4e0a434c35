// One row of the open-from-solution dialog: a file or folder with its size,
// modification time and folder, and a picture for its type.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QFileInfo>
#include <QPixmap>

class ProjectOpenItem : public ZorvanListViewItem
{
public:
    // Appended after the view's last row.
    ProjectOpenItem(Q3ListView *view, const QFileInfo &info);

    const QFileInfo &fileInfo() const { return m_info; }
    // Shown instead of the file name when not empty (a drive's name).
    void setTitle(const QString &title) { m_title = title; }

    // 0 the name, 1 a file's size, 2 the modification time, 3 the folder.
    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;

private:
    QFileInfo m_info;
    QString m_title;
    QString m_folder;
    QPixmap m_icon;
};
