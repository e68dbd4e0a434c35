// The options of a CMake-linked project: its compiler definitions, include
// directories and compiler options, one per line in three text fields.
#pragma once

#include "gui/zorvandialog.h"

#include <QStringList>

class QPlainTextEdit;

class CMakeListsDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    CMakeListsDialog(QWidget *parent, const QStringList &definitions,
                     const QStringList &includeDirectories, const QStringList &options);

    // The fields' lines, blank ones dropped.
    QStringList definitions() const;
    QStringList includeDirectories() const;
    QStringList options() const;
    QPlainTextEdit *definitionsEdit() const { return m_definitions; }
    QPlainTextEdit *includeDirectoriesEdit() const { return m_includeDirectories; }
    QPlainTextEdit *optionsEdit() const { return m_options; }

private:
    QPlainTextEdit *m_definitions = nullptr;
    QPlainTextEdit *m_includeDirectories = nullptr;
    QPlainTextEdit *m_options = nullptr;
};
