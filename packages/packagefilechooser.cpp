/*
 * Forwards the questions for files and folders to Qt's modal dialogs, and keeps the process-wide
 * pointer that decides whether instance() gives out the built-in chooser or one a caller has put
 * in.
 */
#include "packages/packagefilechooser.h"

#include <QFileDialog>

namespace {

PackageFileChooser *s_instance = nullptr;

} // namespace

PackageFileChooser::~PackageFileChooser() = default;

QStringList PackageFileChooser::chooseFiles(QWidget *parent, const QString &caption, const QString &filter,
                                            const QString &startFolder, const QString &acceptText)
{
    QFileDialog dialog(parent, caption, startFolder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, acceptText);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString PackageFileChooser::chooseFolder(QWidget *parent, const QString &caption, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

PackageFileChooser *PackageFileChooser::instance()
{
    static PackageFileChooser standard;
    return s_instance ? s_instance : &standard;
}

// Stores the bare pointer, so a replacement has to outlive its use; passing null brings the
// built-in chooser back.
void PackageFileChooser::setInstance(PackageFileChooser *chooser)
{
    s_instance = chooser;
}
