// A drive, folder or file in the disk explorer's folder tree or file list.
// Folders in the tree list their sub-folders the first time they are opened;
// rows of the file list never expand.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QFileInfo>
#include <QPixmap>

class FileSystemItem : public ZorvanListViewItem
{
public:
    // expandMode 0: a row of the file list; otherwise a tree row whose
    // folders expand. An item without file information ("Computer") opens
    // and closes without listing anything.
    FileSystemItem(Q3ListView *view, const QFileInfo *info, int expandMode);
    FileSystemItem(Q3ListViewItem *parent, const QFileInfo *info, int expandMode);

    const QFileInfo &fileInfo() const { return m_info; }
    bool hasFileInfo() const { return !m_noFileInfo; }
    int expandMode() const { return m_expandMode; }
    QString displayName() const { return m_displayName; }

    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;
    void setup() override;
    void setOpen(bool open) override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;

    // The kilo-unit the size column uses (the environment's option).
    static void setKiloUnits(int units);

private:
    void init(const QFileInfo *info);

    QPixmap m_icon;
    QFileInfo m_info;
    int m_expandMode;
    bool m_noFileInfo = false;
    // Opened once and found without entries to show.
    bool m_empty = false;
    QString m_displayName;
};

// Adds an item per entry of the folder (per drive for "//"): under the parent
// when one is given, else at the top level of the view. Tree mode (a mode
// other than 0) lists folders only; list mode every entry, keeping only the
// files whose names match one of the name filters when there are any.
void populateFolder(Q3ListView *view, Q3ListViewItem *parent, const QString &path, int expandMode,
    const QStringList &nameFilters = QStringList());
