// The file and folder operations the whole program shares: folder trees,
// copies that keep times and permissions, whole-file writes, text lines and
// numbered backups. Every operation reports failure by its result and none
// throws, so callers on the GUI thread decide what a failure means.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>

// Folders.
bool createDirectoryPath(const QDir &dir);
// Makes the folder and every missing parent. False: *error (when given)
// says why the folder could not be made.
bool createDirectory(const QString &path, QString *error = nullptr);
bool makeParentDirectory(const QString &filePath);
QDir parentDirectory(const QDir &dir);
bool removeDirectory(const QString &path);
// Deletes everything below the folder; links are removed, never followed.
bool removeDirectoryContents(const QString &path);
bool removeDirectoryRecursively(const QString &path);
// Removes the folder and then each parent while it is empty, up to and
// including stopAt when given (never above it), else up to the root.
bool removeEmptyParentDirectories(const QString &path, const QString &stopAt = QString());

// Files.
bool forceRemoveFile(const QString &path);
bool setFileWritable(const QString &path, bool writable);
// Copies one file with its times, as cp does: a file it replaces keeps its
// mode, owner, group, ACL and attributes, and a new one gets the source's
// permissions less the umask. A target that is an existing folder receives
// the file under its own name. The target is replaced whole (see
// QTx::SaveFile) and never by itself: a copy onto the same file ("'a' and
// 'a' are the same file") is refused. False: *error (when given) says why.
bool copyFile(const QString &source, const QString &target, bool createFolder = false,
              QString *error = nullptr);
// Copies a folder's contents into an existing folder; a folder onto itself
// is refused as a file is, and a folder into one inside it (see
// copiesIntoItself) before anything is written.
bool copyDirectoryTree(const QString &source, const QString &target, QString *error = nullptr);
// Whether a copy of the folder source into target (which need not exist
// yet) would write inside what it reads: target is source or lies below
// it, by any name (a link, "..", a second mount), or a link inside source
// leads to a folder that holds target. Such a copy would never end; as cp
// says, "cannot copy a directory, 'a', into itself, 'a/b'" goes to *error.
bool copiesIntoItself(const QString &source, const QString &target, QString *error = nullptr);
// The file a save of `path` writes: the final target when `path` is a
// symbolic link (so the link stays a link), else the absolute path itself.
QString writeTargetOf(const QString &path);
// Replaces the file's content as a whole through QTx::SaveFile, so a failure
// leaves the old content intact. `time` (seconds since 1970) becomes the
// access and modification time. False: *error (when given) says why.
bool writeFileBytes(const QString &path, const QByteArray &bytes, bool readOnly, std::time_t time,
                    QString *error = nullptr);
int openFileDescriptor(const QString &path, int flags, int mode = 0666);
std::FILE *fopenUnicode(const QString &path, const char *mode);
// The modification time in seconds since 1970 (UTC); 0 when it cannot be read.
std::time_t fileModificationTime(const QString &path);
// The file's lines, split at "\n" with empty lines kept.
QStringList readTextLines(const QString &path);

// Backups: the number of copies kept per file (1 at start-up, 0 for none).
int backupCount();
void setBackupCount(int count);
// file.bak for n = 1, file.bak.<n> otherwise.
Path backupFileName(const Path &file, int n);
// Moves the older copies one place along (file.bak.<n> to file.bak.<n+1>)
// before a save makes file.bak anew; file.bak itself is left to the save.
void shiftBackups(const Path &file);
// Moves the older copies along and makes file.bak a second (hard) link of the
// file, which stays where it is; false when the link cannot be made.
bool rotateBackups(const Path &file);
