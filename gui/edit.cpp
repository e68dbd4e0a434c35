/*
 * Holds the behaviour editors share: reporting their end, following write protection, asking about
 * unsaved changes and noticing outside writes to the file. rememberDiskState() takes a snapshot
 * that changedOnDisk() later compares with the disk, and confirmReplacingOutsideChange() turns a
 * difference into a question. The snapshot has to be renewed after each save, or the editor's own
 * write would look like another program's.
 */
#include "gui/edit.h"

#include "gui/zorvanmessagebox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

std::function<void(Edit *)> &endObserver()
{
    static std::function<void(Edit *)> observer;
    return observer;
}

} // namespace

// The derived editor is already destroyed here, so the observer may use the pointer to identify
// the editor but must not call its virtual methods.
Edit::~Edit()
{
    if (endObserver())
        endObserver()(this);
}

void Edit::setEndObserver(std::function<void(Edit *)> observer)
{
    endObserver() = std::move(observer);
}

void Edit::updateReadOnlyMode()
{
    const Path file = fileName();
    if (file.isEmpty() || !file.exists())
        return;
    setReadOnlyMode(file.isWritable() ? 0 : 1, false);
}

int Edit::checkSave()
{
    if (!modified())
        return 1;
    const Path file = fileName();
    // These are the button numbers popup() answers with; the default and escape flags are merely
    // combined into the arguments.
    constexpr int Yes = 3, No = 4, Cancel = 2;
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning,
        QApplication::activeWindow(), QString(),
        QStringLiteral("File %1 is modified").arg(file.fileName()),
        QStringLiteral("Do you want to save the changes made to %1?")
            .arg(file.toString().toHtmlEscaped()),
        Yes | ZorvanDialog::DefaultButton, No, Cancel | ZorvanDialog::EscapeButton);
    // A failed save counts as stop, so the caller does not go on and lose the changes. An answer
    // other than Yes or No also stops.
    if (answer == Yes)
        return save() ? 1 : -1;
    return answer == No ? 0 : -1;
}

void Edit::rememberDiskState(qint64 knownSize)
{
    const QString path = fileName().toString();
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Clearing the time marks the snapshot as unknown, and changedOnDisk() then reports no
        // change.
        fileTime = QDateTime();
        fileSize = -1;
        fileDevice = 0;
        fileInode = 0;
        fileChangeNs = -1;
        return;
    }
    fileTime = QFileInfo(path).lastModified();
    // The editor's own count is preferred: if it wrote 500 bytes and another program made the file
    // 520 before this call, 500 is kept and the difference still shows later.
    fileSize = knownSize >= 0 ? knownSize : qint64(st.st_size);
    fileDevice = quint64(st.st_dev);
    fileInode = quint64(st.st_ino);
    fileChangeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

bool Edit::changedOnDisk() const
{
    const QString path = fileName().toString();
    if (path.isEmpty() || !fileTime.isValid())
        return false;
    struct stat st;
    // Gone, or no file any more: the save itself brings it back or says why
    // it cannot; nothing of another program's is lost.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (QFileInfo(path).lastModified() != fileTime || (fileSize >= 0 && qint64(st.st_size) != fileSize))
        return true;
    // With no change time recorded, the comparison rests on modification time and size alone.
    if (fileChangeNs < 0)
        return false;
    return quint64(st.st_dev) != fileDevice || quint64(st.st_ino) != fileInode
        || qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec != fileChangeNs;
}

bool Edit::confirmReplacingOutsideChange(QWidget *parent)
{
    if (!changedOnDisk())
        return true;
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, parent, QString(),
        QStringLiteral("File changed on disk"),
        (QStringLiteral("The file ") + fileName().toString()
         + QStringLiteral(" has been changed on disk by another program since it was loaded "
                          "or saved.\n\nOverwrite replaces it with the editor's version; "
                          "Cancel keeps the file on disk as it is."))
            .toHtmlEscaped(),
        ZorvanDialog::Overwrite,
        ZorvanDialog::Cancel | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    // Enter and Escape both mean Cancel, so the file is replaced only on an explicit Overwrite.
    return answer == ZorvanDialog::Overwrite;
}
