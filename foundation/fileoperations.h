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
bool createDirectory(const QString &path);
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
// Copies one file with its times and permissions; a target that is an
// existing folder receives the file under its own name.
bool copyFile(const QString &source, const QString &target, bool createFolder = false);
// Copies a folder's contents into an existing folder.
bool copyDirectoryTree(const QString &source, const QString &target);
// The file a save of `path` writes: the final target when `path` is a
// symbolic link (so the link stays a link), else the absolute path itself.
QString writeTargetOf(const QString &path);
// Replaces the file's content as a whole: the bytes go to a sibling file that
// is renamed over the target, so a failure leaves the old content intact.
// `time` (seconds since 1970) becomes the access and modification time.
bool writeFileBytes(const QString &path, const QByteArray &bytes, bool readOnly, std::time_t time);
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
// Moves the file and its older copies one place along before it is saved anew.
void rotateBackups(const Path &file);
