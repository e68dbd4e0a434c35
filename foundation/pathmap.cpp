#include "foundation/pathmap.h"

void PathMap::clear()
{
    fileMappings.clear();
    directoryMappings.clear();
}

void PathMap::remove(const Path &path)
{
    if (fileMappings.remove(path) > 0)
        return;
    const QStringList parts = path.toString().split(QLatin1Char('/'));
    for (qsizetype i = 0; i < directoryMappings.size(); ++i) {
        if (directoryMappings.at(i).first == parts) {
            directoryMappings.removeAt(i);
            return;
        }
    }
}
