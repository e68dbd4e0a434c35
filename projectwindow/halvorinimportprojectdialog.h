// Asks for the installation folder of the edition whose projects are to be
// imported: a choice of known folders and a Browse button that puts a
// chosen folder on top.
#pragma once

#include "gui/zorvandialog.h"

class QComboBox;

class HalvorinImportProjectDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    explicit HalvorinImportProjectDialog(QWidget *parent = nullptr);

    QComboBox *directories() const { return m_directories; }
    QString directory() const;

public slots:
    void browse();

private:
    QComboBox *m_directories;
};
