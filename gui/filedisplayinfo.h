// The text and picture shown for a file, a folder, a drive or the computer.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

class QFileInfo;

struct FileDisplayInfo
{
    QString text;
    // Null when there is none.
    QPixmap icon;
};

enum FileDisplayFlag {
    FileDisplayName = 1,        // the file name, else the absolute path
    FileDisplayAbbreviated = 2, // shortened to 40 characters
    FileDisplayTypeIcon = 4,    // the picture of the file's type (the main window's registry)
    FileDisplaySystemIcon = 8   // the platform's file icon
};

// The absolute path "//" stands for the computer.
FileDisplayInfo getFileDisplayInfo(const QFileInfo &info, int flags,
                                   const QPixmap *defaultIcon = nullptr);

// The drives: "/" and the mount points of block-device and network volumes.
QStringList driveRoots();
// Whether the folder is one of driveRoots().
bool isDriveRoot(const QString &absolutePath);
