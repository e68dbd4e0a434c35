/*
 * Keeps the file and folder replacements and answers path queries from them. A confirmed file pair
 * can also teach a folder pair, which rewrite() then applies to other files of that folder.
 * lookup() reads exact file entries and rewrite() reads folder entries; neither falls back to the
 * other, so the caller decides the order.
 */
#include "foundation/pathmap.h"

namespace {

QStringList components(const Path &path)
{
    return path.toString().split(QLatin1Char('/'));
}

} // namespace

void PathMap::add(const Path &from, const Path &to, bool derive)
{
    fileMappings.insert(from, to);
    if (!derive)
        return;
    QStringList source = components(from);
    QStringList target = components(to);
    const qsizetype targetLength = target.size();
    int matched = 0;
    // Strips the shared tail: /build/src/a.cpp and /home/me/src/a.cpp lose "src" and "a.cpp",
    // leaving /build mapped to /home/me.
    while (!source.isEmpty() && !target.isEmpty() && source.last() == target.last()) {
        source.removeLast();
        target.removeLast();
        ++matched;
    }
    // A source that is wholly a tail of its target says nothing about a
    // folder that moved.
    if (source.isEmpty() || matched == 0 || target.isEmpty() || target.size() == targetLength)
        return;
    for (const auto &mapping : std::as_const(directoryMappings))
        if (mapping.first == source)
            return;
    directoryMappings.append({source, target});
}

bool PathMap::lookup(const Path &path, Path &target) const
{
    const auto found = fileMappings.constFind(path);
    if (found == fileMappings.constEnd())
        return false;
    target = found.value();
    return true;
}

QString PathMap::rewrite(const Path &path) const
{
    const QStringList parts = components(path);
    qsizetype best = 0;
    const QPair<QStringList, QStringList> *winner = nullptr;
    for (const auto &mapping : directoryMappings) {
        qsizetype count = 0;
        while (count < mapping.first.size() && count < parts.size()
               && mapping.first.at(count) == parts.at(count))
            ++count;
        // The strict comparison lets the earlier mapping win a tie. The empty component before a
        // leading "/" counts as a match too.
        if (count > best) {
            best = count;
            winner = &mapping;
        }
    }
    if (!winner)
        return QString();
    // The whole replacement is used even after a partial match; only the matched components of the
    // path are dropped.
    return (winner->second + parts.mid(best)).join(QLatin1Char('/'));
}

void PathMap::clear()
{
    fileMappings.clear();
    directoryMappings.clear();
}

void PathMap::remove(const Path &path)
{
    if (fileMappings.remove(path) > 0)
        return;
    const QStringList parts = components(path);
    for (qsizetype i = 0; i < directoryMappings.size(); ++i) {
        if (directoryMappings.at(i).first == parts) {
            directoryMappings.removeAt(i);
            return;
        }
    }
}
