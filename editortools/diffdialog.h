// The modal "File Difference" dialog: the line differences between two texts
// a caller already holds, shown in a diff display under their two titles,
// with buttons that step between the differences.
#pragma once

#include "gui/zorvandialog.h"

#include <QStringList>

class DiffDisplayWidget;

class DiffDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    DiffDialog(QWidget *parent, const QString &caption1, const QStringList &lines1,
        const QString &caption2, const QStringList &lines2, const QString &heading);
    ~DiffDialog() override;

    DiffDisplayWidget *display() const { return m_display; }

private:
    DiffDisplayWidget *m_display = nullptr;
};
