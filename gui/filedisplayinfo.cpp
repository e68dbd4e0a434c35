/*
 * Works out the text and icon for a path by deciding first whether it is the computer, a drive, a
 * folder or a file. Drives are mounted volumes that pass isDriveVolume(), which driveRoots() and
 * isDriveRoot() share so that they agree. The kind number reported by volumeLabel() selects both a
 * drive's name and its picture.
 */
#include "gui/filedisplayinfo.h"

#include "foundation/systeminformation.h"
#include "foundation/textformatting.h"
#include "gui/filetypepictures.h"
#include "gui/images/imagecatalogue.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

QString driveKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Removable Disk");
    case 2: return QStringLiteral("Local Disk");
    case 3: return QStringLiteral("Network Drive");
    case 4: return QStringLiteral("Optical Drive");
    case 5: return QStringLiteral("RAM Drive");
    default: return QString();
    }
}

// Unlike the name, the picture has a fallback: an unknown kind is drawn as a local disk.
const QPixmap *drivePixmap(int kind)
{
    switch (kind) {
    case 1: return removableDiskPixmap();
    case 3: return networkDrivePixmap();
    case 4: return opticalDrivePixmap();
    default: return localDiskPixmap();
    }
}

QPixmap copyOf(const QPixmap *pixmap)
{
    return pixmap ? *pixmap : QPixmap();
}

bool isDriveVolume(const QStorageInfo &volume)
{
    if (!volume.isValid())
        return false;
    int kind = 0;
    // Called for the kind alone. A network volume's device does not start with "/dev/", so kind 3
    // lets it in, while memory and system mounts stay out.
    volumeLabel(volume.rootPath(), kind);
    return volume.device().startsWith("/dev/") || kind == 3;
}

} // namespace

QStringList driveRoots()
{
    // The root is listed first whatever the volume list says; the check below keeps a shared mount
    // point from appearing twice.
    QStringList roots {QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (isDriveVolume(volume) && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    return roots;
}

bool isDriveRoot(const QString &absolutePath)
{
    if (absolutePath == QLatin1String("/"))
        return true;
    const QStorageInfo volume(absolutePath);
    // QStorageInfo finds the volume that contains the path, so "/mnt/usb/docs" yields "/mnt/usb"
    // and is no drive root.
    return volume.rootPath() == absolutePath && isDriveVolume(volume);
}

FileDisplayInfo getFileDisplayInfo(const QFileInfo &info, int flags, const QPixmap *defaultIcon)
{
    FileDisplayInfo result;
    const QString absolute = info.absoluteFilePath();
    if (info.filePath() == QLatin1String("//") || absolute == QLatin1String("//")) {
        result.text = QStringLiteral("Computer");
        result.icon = copyOf(computerPixmap());
        return result;
    }
    result.text = (flags & FileDisplayName) ? info.fileName() : absolute;
    if (info.isDir() && info.fileName() != QLatin1String("..") && isDriveRoot(absolute)) {
        int kind = 0;
        const QString label = volumeLabel(absolute, kind);
        // A volume labelled DATA reads "DATA (/mnt/data)"; an unlabelled one of kind 1 reads
        // "Removable Disk (/mnt/data)". This replaces the text chosen by the name flag.
        result.text = (label.isEmpty() ? driveKindName(kind) : label) + QLatin1String(" (")
                + absolute + QLatin1Char(')');
        result.icon = copyOf(drivePixmap(kind));
    } else if (info.isDir()) {
        result.icon = copyOf(folderPixmap());
    } else {
        // The icon sources are tried in order, each only while the icon is still null: type
        // picture, system icon, then the caller's default or the document picture.
        if ((flags & FileDisplayTypeIcon) && FileTypePictures::available())
            result.icon = FileTypePictures::pixmap(info.fileName());
        if (result.icon.isNull() && (flags & FileDisplaySystemIcon)) {
            static QFileIconProvider provider;
            result.icon = provider.icon(info).pixmap(16, 16);
        }
        if (result.icon.isNull())
            result.icon = copyOf(defaultIcon ? defaultIcon : documentPixmap());
    }
    result.text = QDir::toNativeSeparators(result.text);
    // Shortening comes last, so the limit applies to the finished text, including a drive's label.
    if (flags & FileDisplayAbbreviated)
        result.text = abbreviatePath(result.text, 0, 40);
    return result;
}
