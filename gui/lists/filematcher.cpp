/*
 * Completes a typed path by splitting it into a folder and a name pattern and listing what fits:
 * "/home/us" searches "/home" for "us*", and a trailing slash lists the whole folder.
 */
#include "gui/lists/filematcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QList<Match> FileMatcher::matches(const QString &text)
{
    QString folderPath;
    QString nameFilter;
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))) {
        folderPath = text;
        nameFilter = QStringLiteral("*");
    } else {
        const QFileInfo typed(text);
        folderPath = typed.path();
        nameFilter = typed.baseName() + QLatin1Char('*');
    }
    const QDir folder(folderPath);
    // canonicalPath() is empty for a missing folder, which would turn the prefix into "/".
    if (!folder.exists())
        return {};
    QString prefix = folder.canonicalPath();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // Unlike AllDirs, Dirs applies the name pattern to folders too.
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (m_mode != 1)
        filters |= QDir::Files;
    QList<Match> result;
    QDirIterator entries(folder.path(), {nameFilter}, filters);
    while (entries.hasNext()) {
        entries.next();
        Match match;
        match.text = prefix + entries.fileName();
        result.append(std::move(match));
    }
    return result;
}
