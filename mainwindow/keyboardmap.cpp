#include "mainwindow/keyboardmap.h"

#include "foundation/damagedfile.h"
#include "foundation/directories.h"
#include "foundation/savefile.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>
#include <vector>

namespace {

const QString primarySuffix = QStringLiteral(".primary");
const QString secondarySuffix = QStringLiteral(".secondary");

// The named commands in child order: the ones the map and the report cover.
QList<Q3Action *> namedActions(QObject *owner)
{
    QList<Q3Action *> result;
    if (!owner)
        return result;
    makeOwnerCommands(owner);
    for (QObject *child : owner->children()) {
        auto *action = qobject_cast<Q3Action *>(child);
        if (action && !action->objectName().isEmpty())
            result.append(action);
    }
    return result;
}

// The user's own map that does not parse would be replaced, and the keys it
// held lost, by the next Options -> OK: it is kept beside, and the user told.
void keepDamagedMapAside(const QString &path, const QString &reason)
{
    QString asideError;
    const QString aside = QTx::setDamagedFileAside(path, &asideError);
    const QString consequence = aside.isEmpty()
        ? QCoreApplication::translate("KeyboardMap",
                                      "It could not be moved aside (%1): move or remove it "
                                      "before changing keys, or it will be replaced.")
              .arg(asideError)
        : QCoreApplication::translate("KeyboardMap",
                                      "The commands have their default keys; the kept file "
                                      "holds the keys you had set.");
    QTx::tellUser(QCoreApplication::translate("KeyboardMap", "Damaged keyboard map"),
                  QTx::damagedFileText(QCoreApplication::translate("KeyboardMap",
                                                                   "keyboard map"),
                                       path, reason, aside, consequence));
}

} // namespace

void makeOwnerCommands(QObject *owner)
{
    if (auto *window = qobject_cast<ZorvanWindow *>(owner))
        window->makeCommandsMadeOnUse();
}

QObject *keyboardActionOwner()
{
    if (!mainWindow || !mainWindow->actions())
        return nullptr;
    return mainWindow->actions()->parent();
}

bool readKeyboardMap(const QString &fileName, KeyboardMap &map, QString *damage)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read in one pass, without a document tree (which costs more than the
    // reading, for a file every window reads as it opens). An item takes the
    // first <key> and the first <alt> among its descendants, however deep,
    // and their whole text; tags are matched as written, prefix and all.
    struct Entry
    {
        QString name;
        QString key;
        QString alternate;
        bool hasKey = false;
        bool hasAlternate = false;
    };
    // A <key> or <alt> being read, and the items still without one that it
    // is for (each an index of entries and whether it is their <alt>).
    struct Reading
    {
        int depth;
        std::vector<std::pair<size_t, bool>> items;
        QString text;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<size_t, int>> openItems; // entry, depth
    std::vector<Reading> reading;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView tag = reader.qualifiedName();
            if (tag == u"item") {
                entries.push_back(Entry{reader.attributes().value(QStringLiteral("name")).toString(), {}, {}, false, false});
                openItems.emplace_back(entries.size() - 1, depth);
            } else if (tag == u"key" || tag == u"alt") {
                const bool alternate = tag == u"alt";
                Reading key{depth, {}, {}};
                for (const auto &open : openItems) {
                    bool &has = alternate ? entries[open.first].hasAlternate : entries[open.first].hasKey;
                    if (!has) {
                        has = true;
                        key.items.emplace_back(open.first, alternate);
                    }
                }
                if (!key.items.empty())
                    reading.push_back(std::move(key));
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text of white space alone is no text, as in a document tree.
            if (!reader.isWhitespace() && (reader.isCDATA() || !reader.text().trimmed().isEmpty()))
                for (Reading &key : reading)
                    key.text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!reading.empty() && reading.back().depth == depth) {
                for (const auto &[index, alternate] : reading.back().items)
                    (alternate ? entries[index].alternate : entries[index].key) = reading.back().text;
                reading.pop_back();
            }
            if (!openItems.empty() && openItems.back().second == depth)
                openItems.pop_back();
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (damage)
            *damage = QCoreApplication::translate("KeyboardMap", "%1 at line %2, column %3")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber());
        return false;
    }
    for (const Entry &entry : entries) {
        if (entry.name.isEmpty())
            continue;
        // A later item of the same name replaces both entries of an earlier.
        map.remove(entry.name + primarySuffix);
        map.remove(entry.name + secondarySuffix);
        if (entry.hasKey)
            map.insert(entry.name + primarySuffix, QKeySequence(entry.key));
        if (entry.hasAlternate)
            map.insert(entry.name + secondarySuffix, QKeySequence(entry.alternate));
    }
    return true;
}

bool writeKeyboardMap(const QString &fileName, QObject *owner, QString *error)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("keyboard"));
    for (Q3Action *action : namedActions(owner)) {
        writer.writeStartElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("name"), action->objectName());
        writer.writeTextElement(QStringLiteral("key"),
                                action->accel().toString(QKeySequence::PortableText));
        if (auto *zorvan = qobject_cast<ZorvanAction *>(action))
            writer.writeTextElement(
                QStringLiteral("alt"),
                zorvan->alternateAccel().toString(QKeySequence::PortableText));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // Replaced whole or not at all: the keys saved last time stay until
    // every byte of the new map is on disk.
    return QTx::writeFileSafely(fileName, bytes, error);
}

void applyKeyboardMap(QObject *owner, const KeyboardMap &map)
{
    if (!owner)
        return;
    QSet<QString> made;
    for (QObject *child : owner->children())
        if (qobject_cast<Q3Action *>(child))
            made.insert(child->objectName());
    // A command the window makes on first use is made without keys, which
    // is what the map gives one it does not name: only those it gives a key
    // are made now, so that applying a map at start does not make them all.
    if (auto *window = qobject_cast<ZorvanWindow *>(owner)) {
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            const QString name = entry.key().section(QLatin1Char('.'), 0, -2);
            if (entry.value().isEmpty() || made.contains(name))
                continue;
            window->commandMadeOnUse(name.toLatin1().constData());
            made.insert(name);
        }
    }
    // A copy: setting a key may add children to the owner.
    const QObjectList children = owner->children();
    for (QObject *child : children) {
        auto *action = qobject_cast<Q3Action *>(child);
        if (!action || action->objectName().isEmpty())
            continue;
        const QString name = action->objectName();
        action->setAccel(map.value(name + primarySuffix));
        if (auto *zorvan = qobject_cast<ZorvanAction *>(action))
            zorvan->setAlternateAccel(map.value(name + secondarySuffix));
    }
}

void applyInstalledKeyboardMaps(QObject *owner)
{
    KeyboardMap map;
    bool found = false;
    if (!installationDirectory().isEmpty())
        found = readKeyboardMap(installationDirectory() + QStringLiteral("/bin/keyboard.xml"), map);
    const QString userFile = userKeyboardMapFile();
    QString damage;
    found = readKeyboardMap(userFile, map, &damage) || found;
    if (!damage.isEmpty())
        keepDamagedMapAside(userFile, damage);
    // Without any map the keys the commands were made with stay.
    if (found)
        applyKeyboardMap(owner, map);
}

bool keysOverlap(const QKeySequence &a, const QKeySequence &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.matches(b) != QKeySequence::NoMatch || b.matches(a) != QKeySequence::NoMatch;
}

Q3Action *findActionByName(QObject *owner, const QString &name)
{
    if (!owner)
        return nullptr;
    makeOwnerCommands(owner);
    for (QObject *child : owner->children()) {
        auto *action = qobject_cast<Q3Action *>(child);
        if (action && child->objectName() == name)
            return action;
    }
    return nullptr;
}

QList<Q3Action *> findActionsByKey(QObject *owner, const QKeySequence &key, bool exact,
                                   bool alternates)
{
    QList<Q3Action *> result;
    if (!owner)
        return result;
    for (QObject *child : owner->children()) {
        QKeySequence own;
        Q3Action *action = nullptr;
        if (alternates) {
            auto *zorvan = qobject_cast<ZorvanAction *>(child);
            if (!zorvan)
                continue;
            own = zorvan->alternateAccel();
            action = zorvan;
        } else {
            action = qobject_cast<Q3Action *>(child);
            if (!action)
                continue;
            own = action->accel();
        }
        if (own.isEmpty())
            continue;
        if (exact ? own == key : keysOverlap(own, key))
            result.append(action);
    }
    return result;
}

QString keymapConflicts(QObject *owner)
{
    QMap<QKeySequence, Q3Action *> seen;
    QStringList lines;
    auto check = [&](Q3Action *action, const QKeySequence &key) {
        if (key.isEmpty())
            return;
        bool overlapped = false;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (!keysOverlap(key, it.key()))
                continue;
            overlapped = true;
            const QString own = key.toString(QKeySequence::PortableText);
            const QString theirs = it.key().toString(QKeySequence::PortableText);
            QString line = action->objectName() + QStringLiteral(" conflicts with ")
                + it.value()->objectName() + QStringLiteral(" (") + own;
            if (own != theirs)
                line += QStringLiteral(" and ") + theirs;
            lines.append(line + QLatin1Char(')'));
        }
        if (!overlapped)
            seen.insert(key, action);
    };
    for (Q3Action *action : namedActions(owner)) {
        check(action, action->accel());
        if (auto *zorvan = qobject_cast<ZorvanAction *>(action))
            check(zorvan, zorvan->alternateAccel());
    }
    return lines.join(QLatin1Char('\n'));
}
