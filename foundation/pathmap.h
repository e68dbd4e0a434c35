// Where the debugger finds a file that the debug information names: exact
// file mappings the user confirmed or refused, and directory mappings that
// replace a leading folder.
#pragma once

#include "foundation/path.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

class PathMap
{
public:
    // A file as named by the debug information, and the file used instead;
    // an empty target records a file that was looked for and is not here.
    QMap<Path, Path> fileMappings;
    // A folder prefix as named by the debug information and its
    // replacement, each as its list of path components, in insertion order.
    QList<QPair<QStringList, QStringList>> directoryMappings;

    void clear();
    // The file mapping of the path when it is a key; otherwise the first
    // directory mapping whose source components are the path's normalised
    // text split at "/" (empty parts kept, letter case significant, as file
    // names here are). Nothing when neither matches.
    void remove(const Path &path);

    bool operator==(const PathMap &other) const = default;
};
