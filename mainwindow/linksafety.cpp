/*
 * Stops followed links from starting local programs. refuseProgramLink passes over addresses that
 * are not local files and asks isProgramFile about the others, which checks the execute bits first
 * and the MIME type second. A match is reported to the user and answered with true, which tells
 * the caller not to open it.
 */
#include "mainwindow/linksafety.h"

#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    // Must come before the permission test, because folders normally carry execute bits too. A
    // missing file also ends here with false.
    if (!info.isFile())
        return false;
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    // Without its execute bit a script or launcher is still run by the
    // desktop's handler of its type.
    static const char *const programTypes[] = {
        "application/x-executable",       "application/x-pie-executable",
        "application/x-sharedlib",        "application/x-shellscript",
        "application/x-desktop",          "application/x-ms-dos-executable",
        "application/x-msdownload",       "application/vnd.microsoft.portable-executable",
        "application/x-perl",             "text/x-python",
        "application/x-python-code",      "application/java-archive",
    };
    const QMimeDatabase database;
    // Content and name are judged separately, and either is enough: a shell script named notes.txt
    // is found by its first line, a file named run.py by its suffix.
    for (const QMimeType &type : { database.mimeTypeForFile(info, QMimeDatabase::MatchContent),
                                   database.mimeTypeForFile(info, QMimeDatabase::MatchExtension) })
        for (const char *name : programTypes)
            if (type.inherits(QLatin1String(name)))
                return true;
    return false;
}

bool refuseProgramLink(const QUrl &url, QWidget *parent)
{
    if (!url.isLocalFile() || !isProgramFile(url.toLocalFile()))
        return false;
    // The message is HTML, so the path is escaped to show characters such as < and & literally.
    ZorvanMessageBox::popup(
            2, parent, QString(),
            QCoreApplication::translate("LinkSafety", "Cannot open the file"),
            QCoreApplication::translate("LinkSafety",
                                        "<p><b>%1</b> is a program.  Programs are not started "
                                        "from links.</p>")
                    .arg(url.toLocalFile().toHtmlEscaped()),
            ZorvanDialog::Ok);
    return true;
}
