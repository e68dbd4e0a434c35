// Where the debugger finds a file that the debug information names: exact
// file mappings the user confirmed or refused, and directory mappings that
// replace a leading folder. Paths compare as Path does (letter case
// significant), and a rewritten path keeps the letter case of its parts.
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
    // replacement, each as its list of path components (the normalised
    // text split at "/", empty parts kept), in insertion order.
    QList<QPair<QStringList, QStringList>> directoryMappings;

    // Maps the file; with derive, also the folders in which the two paths
    // differ, when they end in the same components (at least one), the
    // target loses at least one and keeps at least one, and no mapping
    // from that folder exists yet.
    void add(const Path &from, const Path &to, bool derive);
    // The file's mapping; false when the file has none.
    bool lookup(const Path &path, Path &target) const;
    // The path with its leading folder replaced by the directory mapping
    // that matches most leading components (a partial match counts; the
    // earlier mapping wins a tie); a null text when none matches at all.
    QString rewrite(const Path &path) const;
    void clear();
    // Drops the file mapping of the path when it is a key; otherwise the
    // first directory mapping whose source components are the path's.
    void remove(const Path &path);

    bool operator==(const PathMap &other) const = default;
};
