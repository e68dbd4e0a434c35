#include "foundation/archive/archiveentrypath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isUnsafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return true;
    if (name.startsWith(QLatin1Char('/')))
        return true;
    // A drive prefix ("C:") names another root on the systems the archives
    // also come from.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return true;
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// True when the existing part of the path below base, followed through any
// symbolic links, stays inside base.
bool staysInside(const QString &base, const QString &name)
{
    const QFileInfo baseInfo(base);
    QString root = baseInfo.exists() ? baseInfo.canonicalFilePath()
                                     : QDir::cleanPath(baseInfo.absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QString current = base;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (!info.exists() && !info.isSymLink())
            return true; // the rest is created below what was checked
        const QString resolved = info.canonicalFilePath();
        if (resolved.isEmpty() || !resolved.startsWith(root))
            return false;
    }
    return true;
}

} // namespace

QString archiveEntryTargetPath(const QString &directory, const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isUnsafeEntryName(name) || !staysInside(directory, name))
        return {};
    return directory + QLatin1Char('/') + name;
}
