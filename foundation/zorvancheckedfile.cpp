#include "foundation/zorvancheckedfile.h"

#include "foundation/fileoperations.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/environmentsettings.h"
#include "mainwindow/zorvanwindow.h"

#include <QDir>
#include <QFileInfo>

namespace {

QWidget *questionParent()
{
    return mainWindow ? mainWindow->window() : nullptr;
}

} // namespace

bool ZorvanCheckedFile::confirmWrite(
    const QString &fileName, OpenMode mode, bool useShowAgainOption)
{
    if (!(mode & (WriteOnly | Append)))
        return true;

    const qsizetype lastSeparator = fileName.lastIndexOf(u'/');
    const QString name = fileName.mid(lastSeparator + 1);
    if (QFileInfo::exists(fileName)) {
        PropertyValue *showAgain = useShowAgainOption && environmentSettings
            ? environmentSettings->option(QString::fromLatin1(ShowAgainOptionName))
            : nullptr;
        const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, questionParent(),
            QStringLiteral("Warning"), QStringLiteral("File '%1' exists").arg(name),
            QStringLiteral("The file '") + name.toHtmlEscaped()
                + QStringLiteral("' already exists.\n\nDo you want to replace it?"),
            0x1003, 0x304, 0, showAgain);
        if (answer == 4)
            return false;
    }

    // The folder part as written; a bare name lives in the current folder.
    const QString folder = lastSeparator < 0 ? QString()
        : lastSeparator == 0                 ? QStringLiteral("/")
                                             : fileName.left(lastSeparator);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, questionParent(),
            QStringLiteral("Warning"), QStringLiteral("Directory does not exist"),
            QStringLiteral("The directory '") + folder.toHtmlEscaped()
                + QStringLiteral("' does not exist.\n\nDo you want to create it?"),
            0x103, 0x204);
        if (answer == 4)
            return false;
        if (!createDirectoryPath(QDir(folder))) {
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, questionParent(),
                QStringLiteral("Error"), QStringLiteral("Can't create directory"),
                QStringLiteral("Cannot create directory '") + folder.toHtmlEscaped()
                    + QStringLiteral("'."),
                0x101);
            return false;
        }
    }
    return true;
}

bool ZorvanCheckedFile::open(OpenMode mode, bool useShowAgainOption)
{
    if (!confirmWrite(fileName(), mode, useShowAgainOption))
        return false;
    return QFile::open(mode);
}

bool ZorvanCheckedFile::open(OpenMode mode)
{
    return open(mode, false);
}
