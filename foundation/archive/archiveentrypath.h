// Where an archive entry may be written: entry names come from downloaded
// files, so none may place a file outside the folder it is unpacked into,
// whether by its own text or through a symbolic link already there. The
// archive's extraction, the package installer and package removal share it.
#pragma once

#include <QString>

// The path below `directory` that the entry name stands for, with '\' read as
// a folder separator, as the file operations read it; empty when the name is
// empty, absolute, starts with a drive letter ("C:"), has a ".." part, or when
// a part of it that exists already resolves, through links, outside the
// directory.
QString archiveEntryTargetPath(const QString &directory, const QString &entryName);
