// Where the installer asks the user for files and folders: the package files
// of a manual installation and a package's installation folder. The default
// uses Qt's file dialogs; tests put in their own answers.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class PackageFileChooser
{
public:
    virtual ~PackageFileChooser();

    // Several existing files; empty when cancelled.
    virtual QStringList chooseFiles(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &startFolder, const QString &acceptText);
    // One existing folder; empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &caption, const QString &startFolder);

    // The chooser in use: the default unless one was installed. Not owned.
    static PackageFileChooser *instance();
    static void setInstance(PackageFileChooser *chooser);
};
