// Feeds arbitrary bytes to the settings-file store as the file another
// instance wrote. Whatever reads must write to a file that reads back to the
// same keys and values; and two instances that change the file in turn must
// both find their changes in it afterwards. A crash, a sanitizer report or a
// difference is a fault.
#include "foundation/xml/settingsfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the temporary folder itself failed: not an input's fault
}

// Keys and values alone: the entry states say only what this instance did.
QMap<QString, QString> values(const SettingsMap &map)
{
    QMap<QString, QString> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->state != SettingEntry::Removed)
            result.insert(it.key(), it->value);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.xml"));
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    writeBytes(input, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    SettingsMap read;
    if (!SettingsFile::readFile(input, read))
        return 0;
    if (!SettingsFile::writeFile(copy, read))
        std::abort();
    SettingsMap again;
    if (!SettingsFile::readFile(copy, again) || values(again) != values(read))
        std::abort();

    // Two instances on the file: each changes a key of its own (made from
    // what was read, so that odd keys take part) and saves; the second save
    // merges with the first.
    SettingsFile first{Path(copy)};
    SettingsFile second{Path(copy)};
    if (!first.reload() || !second.reload())
        std::abort();
    const QString firstKey = read.isEmpty() ? QStringLiteral("a") : read.firstKey() + QStringLiteral("\t1");
    const QString secondKey = read.isEmpty() ? QStringLiteral("b") : read.lastKey() + QStringLiteral("\n2");
    first.setValue(firstKey, QStringLiteral("one"));
    second.setValue(secondKey, QStringLiteral("two"));
    first.save();
    second.save();
    SettingsFile reader{Path(copy)};
    if (!reader.reload() || reader.value(firstKey) != QStringLiteral("one")
        || reader.value(secondKey) != QStringLiteral("two"))
        std::abort();
    return 0;
}
