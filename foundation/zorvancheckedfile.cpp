#include "foundation/zorvancheckedfile.h"

#include "foundation/fileoperations.h"

#include <QDir>
#include <QFileInfo>

namespace {

CheckedFileQuestions *installedQuestions = nullptr;

} // namespace

void ZorvanCheckedFile::setQuestions(CheckedFileQuestions *questions)
{
    installedQuestions = questions;
}

CheckedFileQuestions *ZorvanCheckedFile::questions()
{
    return installedQuestions;
}

bool ZorvanCheckedFile::confirmWrite(
    const QString &fileName, OpenMode mode, bool useShowAgainOption)
{
    if (!(mode & (WriteOnly | Append)))
        return true;

    const qsizetype lastSeparator = fileName.lastIndexOf(u'/');
    const QString name = fileName.mid(lastSeparator + 1);
    // A folder under the name is not a file to replace: the write fails
    // and says so, rather than asking a question whose Yes cannot be kept.
    const QFileInfo existing(fileName);
    if (existing.exists() && !existing.isDir() && installedQuestions
        && !installedQuestions->replaceExistingFile(name, useShowAgainOption))
        return false;

    // The folder part as written; a bare name lives in the current folder.
    const QString folder = lastSeparator < 0 ? QString()
        : lastSeparator == 0                 ? QStringLiteral("/")
                                             : fileName.left(lastSeparator);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (installedQuestions && !installedQuestions->createMissingFolder(folder))
            return false;
        if (!createDirectoryPath(QDir(folder))) {
            if (installedQuestions)
                installedQuestions->folderNotCreated(folder);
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

bool ZorvanCheckedSaveFile::open(OpenMode mode, bool useShowAgainOption)
{
    if (!ZorvanCheckedFile::confirmWrite(fileName(), mode, useShowAgainOption)) {
        setErrorString(QString());
        return false;
    }
    return QTx::SaveFile::open(mode);
}

bool ZorvanCheckedSaveFile::open(OpenMode mode)
{
    return open(mode, false);
}
