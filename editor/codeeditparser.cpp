/*
 * Keeps three process-wide maps that lead from a parser name, a file name or an extension to a
 * parser, and answers lookups from them. The maps hold bare pointers and the destructor does not
 * touch them, so a parser must be unregistered before it is destroyed. Nothing here locks, so
 * registration and lookup belong on one thread.
 */
#include "editor/codeeditparser.h"

#include <QFileInfo>
#include <QMap>

namespace {

struct Registries
{
    QMap<QString, CodeEditParser *> byName;
    QMap<QString, CodeEditParser *> byFileName;
    QMap<QString, CodeEditParser *> byExtension;
};

// The static inside the function is built at the first call, so registering works even during
// static initialisation elsewhere.
Registries &registries()
{
    static Registries r;
    return r;
}

void removeParser(QMap<QString, CodeEditParser *> &map, CodeEditParser *parser)
{
    // erase() returns the following entry, so the loop must not advance again after it.
    for (auto it = map.begin(); it != map.end();)
        it = it.value() == parser ? map.erase(it) : std::next(it);
}

} // namespace

CodeEditParser::~CodeEditParser() = default;

QString CodeEditParser::delimiterSet() const
{
    return QString();
}

bool CodeEditParser::isCode(const QString &, int) const
{
    return true;
}

void CodeEditParser::registerParser(const QString &name, CodeEditParser *parser)
{
    registries().byName.insert(name, parser);
}

void CodeEditParser::registerFileName(const QString &fileName, CodeEditParser *parser)
{
    registries().byFileName.insert(fileName, parser);
}

void CodeEditParser::registerExtension(const QString &extension, CodeEditParser *parser)
{
    // Lower-cased as in parserForFile(), so "CPP" and "cpp" share a key; a second registration
    // replaces the first.
    registries().byExtension.insert(extension.toLower(), parser);
}

void CodeEditParser::unregister(CodeEditParser *parser)
{
    removeParser(registries().byName, parser);
    removeParser(registries().byFileName, parser);
    removeParser(registries().byExtension, parser);
}

QStringList CodeEditParser::parserNames()
{
    return registries().byName.keys();
}

CodeEditParser *CodeEditParser::parserByName(const QString &name)
{
    return registries().byName.value(name);
}

CodeEditParser *CodeEditParser::parserByIndex(int n)
{
    const auto &byName = registries().byName;
    if (n < 0 || n >= byName.size())
        return nullptr;
    return std::next(byName.begin(), n).value();
}

CodeEditParser *CodeEditParser::parserForFile(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (CodeEditParser *p = registries().byFileName.value(info.fileName()))
        return p;
    const QString extension = info.suffix().toLower();
    return extension.isEmpty() ? nullptr : registries().byExtension.value(extension);
}
