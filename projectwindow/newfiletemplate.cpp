#include "projectwindow/newfiletemplate.h"

#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

NewFileTemplate::NewFileTemplate(QObject *parent, const QString &category, const QString &name,
                                 const QString &description, const QString &extension,
                                 const QPixmap &icon)
    : QObject(parent)
    , m_category(category)
    , m_name(name)
    , m_description(description)
    , m_extension(extension)
    , m_icon(icon)
{
}

void NewFileTemplate::createEmptyFile(const QString &path)
{
    // The checked file asks about an existing file and a missing folder
    // (and makes the folder); declining leaves the disk as it was.
    if (!ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, true))
        return;
    // An existing file is replaced by the empty one whole, keeping its
    // mode, group and link; a failure leaves it as it was and says why.
    QString reason;
    if (!QTx::writeFileSafely(path, QByteArray(), &reason))
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                tr("Cannot create file"),
                                QTx::cannotWriteText(path, reason).toHtmlEscaped(),
                                int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                    | ZorvanDialog::EscapeButton);
}

void NewFileTemplate::openInEditor(const QString &path)
{
    if (mainWindow && QFileInfo::exists(path))
        mainWindow->openFile(Path(path), 0);
}

ProjectElement *NewFileTemplate::createFile(ProjectItem *item, const QString &path,
                                            const MacroMap &)
{
    if (!item) {
        createEmptyFile(path);
        openInEditor(path);
        return nullptr;
    }
    if (!projectWindow)
        return nullptr;
    ProjectItem *added = projectWindow->addFileToProject(item, path, false);
    ProjectElement *element = added ? added->element() : nullptr;
    if (!element)
        return nullptr;
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    element->resolvePath(configuration);
    const QString resolved = element->resolvedPath.toString();
    createEmptyFile(resolved);
    openInEditor(resolved);
    return element;
}
