#include "project/macrorelativepath.h"

#include "foundation/path.h"
#include "foundation/xml/macroexpander.h"

#include <QFileInfo>

namespace {

// The folder relative to the macro's value; false when there is no such
// form or the folder lies outside it.
bool relativeToMacro(const QString &macroName, const QString &directory, QString &relative)
{
    const QString value = lookupGlobalMacro(macroName);
    // An unknown macro has no folder; an empty one would read as the
    // current folder.
    if (value.isEmpty())
        return false;
    QString result;
    if (!relativePath(value, directory, result))
        return false;
    if (result == QLatin1String("..") || result.startsWith(QLatin1String("../")))
        return false;
    relative = result;
    return true;
}

QString macroReference(const QString &macroName)
{
    return QStringLiteral("$(") + macroName + QLatin1Char(')');
}

} // namespace

bool relativePathUnder(const QString &macroName, const QString &directory, QString &text)
{
    QString relative;
    if (!relativeToMacro(macroName, directory, relative))
        return false;
    text = relative.isEmpty() ? macroReference(macroName)
                              : macroReference(macroName) + QLatin1Char('/') + relative;
    return true;
}

bool relativeFilePathUnder(const QString &macroName, const QFileInfo &file, QString &text)
{
    QString relative;
    if (!relativeToMacro(macroName, file.absolutePath(), relative))
        return false;
    text = macroReference(macroName) + QLatin1Char('/');
    if (!relative.isEmpty())
        text += relative + QLatin1Char('/');
    text += file.fileName();
    return true;
}
