#include "foundation/xml/settingsfile.h"

#include "foundation/damagedfile.h"
#include "foundation/lockfile.h"
#include "foundation/regularfile_p.h"
#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned LockTimeoutMs = 1000;
// Far more than any settings file holds; what is longer is not read.
constexpr qint64 MaxSettingsFileSize = qint64(64) << 20;

QString lockPathOf(const QString &path) { return path + QLatin1String(".lck"); }

// The lock file is opened, or made, without following a link at its name:
// a link there would make a file wherever it points.
int openLockFile(const QString &path)
{
    return ::open(QFile::encodeName(lockPathOf(path)).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
}

QString heldLockText(const QString &path)
{
    return QCoreApplication::translate("SettingsFile", "another running program holds its lock %1")
        .arg(lockPathOf(path));
}

QString notRegularText()
{
    return QCoreApplication::translate("SettingsFile", "it is not a regular file");
}

// Whether something other than a regular file stands at path, through its
// links: a FIFO, a device, a folder. Nothing is written through it.
bool holdsNoRegularFile(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The lock file lives beside the settings file, so the folder has to exist
// before a first write can even take the lock. On failure *error says why.
bool lockForWriting(QTx::LockFile &lock, const QString &path, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        // The system's reason for the one folder that cannot be made.
        QByteArray missing = QFile::encodeName(folder);
        int failure = ENOENT;
        for (QString at = folder; !at.isEmpty() && at != QLatin1String("/");
             at = QFileInfo(at).absolutePath()) {
            struct stat st;
            if (::stat(QFile::encodeName(at).constData(), &st) == 0) {
                failure = S_ISDIR(st.st_mode) ? (::mkdir(missing.constData(), 0777) == 0 ? 0 : errno)
                                              : ENOTDIR;
                break;
            }
            missing = QFile::encodeName(at);
        }
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(failure ? failure : EIO));
        return false;
    }
    // A lock file that cannot be opened for writing (a read-only mount, a
    // folder the user may not write, another user's lock file) is no lock
    // another program holds: the system's reason, without waiting for it.
    const int probe = openLockFile(path);
    if (probe < 0) {
        struct stat status;
        if (error && errno == ELOOP
            && ::lstat(QFile::encodeName(lockPathOf(path)).constData(), &status) == 0
            && S_ISLNK(status.st_mode))
            *error = QCoreApplication::translate("SettingsFile",
                                                 "its lock file %1 is a symbolic link, which is "
                                                 "not followed")
                         .arg(lockPathOf(path));
        else if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(probe);
    if (lock.tryLock(LockTimeoutMs))
        return true;
    if (error)
        *error = heldLockText(path);
    return false;
}

// A read takes the lock so that it waits for a save under way. Where the
// lock file cannot be opened for writing (a read-only mount, a folder or a
// lock file the user may not write, a link at its name), no save of this
// user can take the lock either, and every save puts a whole new file in
// place by a rename: the file is read without the lock rather than not at
// all. False only when another program holds the lock for longer than the
// wait.
bool lockForReading(QTx::LockFile &lock, const QString &path)
{
    const int probe = openLockFile(path);
    if (probe < 0)
        return true;
    ::close(probe);
    return lock.tryLock(LockTimeoutMs);
}

QString backupPathOf(const QString &path) { return path + QLatin1String(".bak"); }

// Characters that XML 1.0 cannot carry at all, not even as a reference. One
// such character would make the whole file unreadable for every instance, so
// the writer leaves them out.
bool isXmlChar(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// Older files escaped the middle dot as "&middot;" and could hold "&nbsp;";
// neither is an XML entity, so they are resolved before the XML reader sees
// them. "&amp;middot;" is left alone: there the "&" belongs to "&amp;".
QByteArray resolveLegacyEntities(QByteArray data)
{
    if (data.contains("&middot;"))
        data.replace("&middot;", "\xC2\xB7");
    if (data.contains("&nbsp;"))
        data.replace("&nbsp;", " ");
    return data;
}

enum class ReadResult { Read, Unreadable, Damaged };

// Every write renames a complete file into place, so a file that can be read
// but not parsed (empty, cut short, garbage) is damaged for good, unlike one
// that cannot be opened at the moment. Of a damaged file, *salvaged gets the
// settings that were whole before the damage and *reason where it is; of
// one that cannot be read, *reason why. Only a regular file is read (a
// link at path is followed), opened without waiting: a FIFO or a device
// there blocks nothing and is not read.
ReadResult readSettings(const QString &path, SettingsMap &map, SettingsMap *salvaged = nullptr,
                        QString *reason = nullptr)
{
    QByteArray bytes;
    int error = 0;
    switch (QTx::readRegularFile(path, MaxSettingsFileSize, &bytes, true, &error)) {
    case QTx::RegularFileRead::Read:
        break;
    case QTx::RegularFileRead::NotRegular:
        if (reason)
            *reason = notRegularText();
        return ReadResult::Unreadable;
    case QTx::RegularFileRead::TooLong:
        if (reason)
            *reason = QCoreApplication::translate("SettingsFile",
                                                  "it is longer than the %1 bytes a settings file "
                                                  "may have")
                          .arg(MaxSettingsFileSize);
        return ReadResult::Unreadable;
    case QTx::RegularFileRead::Missing:
    case QTx::RegularFileRead::Failed:
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
        return ReadResult::Unreadable;
    }
    const QByteArray data = resolveLegacyEntities(bytes);

    SettingsMap fresh;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("setting"))
            continue;
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        // Whitespace is kept as it stands, so a value of blanks reads back.
        const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // A value cut by the damage is not the value that was saved.
        if (!name.isEmpty() && !xml.hasError())
            fresh.insert(name, SettingEntry { value, SettingEntry::Loaded });
    }
    if (xml.hasError()) {
        if (salvaged)
            *salvaged = std::move(fresh);
        if (reason) {
            QString message = xml.errorString();
            while (message.endsWith(QLatin1Char('.')))
                message.chop(1);
            *reason = QCoreApplication::translate("SettingsFile", "%1 at line %2")
                          .arg(message)
                          .arg(xml.lineNumber());
        }
        return ReadResult::Damaged;
    }
    map = std::move(fresh);
    return ReadResult::Read;
}

bool readLocked(const QString &path, SettingsMap &map)
{
    return readSettings(path, map) == ReadResult::Read;
}

// Moves a damaged settings file aside and tells the user once, so that the
// settings can be written again without losing it; left in place, it would
// stop every later save. keptCount: how many settings were whole before the
// damage. False (the file left where it is) when it could not be moved.
bool moveDamagedAside(const QString &path, const QString &reason, qsizetype keptCount)
{
    QString error;
    const QString aside = QTx::setDamagedFileAside(path, &error);
    QString consequence;
    if (aside.isEmpty())
        consequence = QCoreApplication::translate("SettingsFile",
                                                  "It could not be moved aside (%1), so no "
                                                  "settings will be saved over it: move or "
                                                  "remove it.")
                          .arg(error);
    else if (keptCount > 0)
        consequence = QCoreApplication::translate("SettingsFile",
                                                  "The settings read before the damage (%1) "
                                                  "were kept and will be saved; the others are "
                                                  "back at their defaults.")
                          .arg(keptCount);
    else
        consequence = QCoreApplication::translate("SettingsFile",
                                                  "The settings are back at their defaults; "
                                                  "the kept file holds what you had set.");
    QTx::tellUser(QCoreApplication::translate("SettingsFile", "Damaged settings file"),
                  QTx::damagedFileText(QCoreApplication::translate("SettingsFile",
                                                                   "settings file"),
                                       path, reason, aside, consequence));
    return !aside.isEmpty();
}

// Tells the user once that the settings file was not read and why: the
// settings are at their defaults meanwhile.
void tellNotRead(const QString &path, const QString &reason)
{
    const QString consequence = reason == notRegularText()
        ? QCoreApplication::translate("SettingsFile",
                                      "The settings are at their defaults, and none are saved "
                                      "there while it stands.")
        : QCoreApplication::translate("SettingsFile", "The settings are at their defaults for now.");
    QTx::tellUser(QCoreApplication::translate("SettingsFile", "Settings file not read"),
                  QTx::damagedFileText(QCoreApplication::translate("SettingsFile",
                                                                   "settings file"),
                                       path, reason, QString(), consequence));
}

bool writeLocked(const QString &path, const SettingsMap &map, QString *error)
{
    // A FIFO or a device is not replaced by the settings, nor written into.
    if (holdsNoRegularFile(path)) {
        if (error)
            *error = notRegularText();
        return false;
    }
    QByteArray data;
    data.reserve(64 * 1024);
    data += "<!DOCTYPE Tamsolin_Settings_File>\n<settings>\n";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->state == SettingEntry::Removed)
            continue;
        data += "  <setting name=\"";
        data += escapeXmlAttribute(it.key()).toUtf8();
        data += "\">";
        data += escapeXml(it->value).toUtf8();
        data += "</setting>\n";
    }
    data += "</settings>\n";

    // Replaced whole or not at all, through a link to wherever the file
    // really is, with its mode; the file it replaces stays as the backup, a
    // hard link made just before the rename, so there is never a moment
    // without a settings file.
    QTx::SaveFile file(path);
    file.setBackupPath(backupPathOf(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Qt's own wildcard conversion keeps "*" from spanning "/", but the option
// keys are "/"-separated and patterns such as "Environment/Window/*" are meant
// to reach every level below.
QRegularExpression wildcardPattern(const QString &pattern)
{
    QString rx;
    rx.reserve(pattern.size() * 2);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 2);
            if (close < 0) {
                rx += QLatin1String("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            rx += QLatin1Char('[');
            if (set.startsWith(QLatin1Char('!')) || set.startsWith(QLatin1Char('^'))) {
                rx += QLatin1Char('^');
                set.remove(0, 1);
            }
            for (const QChar s : set) {
                if (s == QLatin1Char('\\') || s == QLatin1Char('[') || s == QLatin1Char(']')
                    || s == QLatin1Char('^'))
                    rx += QLatin1Char('\\');
                rx += s;
            }
            rx += QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

// After a successful write the file holds exactly what the map says, so the
// local marks have done their work. Keeping them would make a later merge push
// these (by then stale) values over newer ones that another instance wrote.
void markWritten(SettingsMap &map)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it->state == SettingEntry::Removed) {
            it = map.erase(it);
        } else {
            it->state = SettingEntry::Loaded;
            ++it;
        }
    }
}

} // namespace

QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            if (isXmlChar(ch.unicode()))
                out += ch;
        }
    }
    return out;
}

QString escapeXmlAttribute(const QString &text)
{
    QString out = escapeXml(text);
    // A reader turns a raw tab or line feed in an attribute into a blank;
    // only a character reference brings it back.
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return out;
}

QString unescapeXmlText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&middot;"), QString(QChar(0x00B7)));
    // Last, so that an escaped ampersand never forms a new reference.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

void mergeSettingChanges(SettingsMap &fresh, const SettingsMap &local)
{
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        switch (it->state) {
        case SettingEntry::Changed:
            fresh.insert(it.key(), SettingEntry { it->value, SettingEntry::Loaded });
            break;
        case SettingEntry::Removed:
            fresh.remove(it.key());
            break;
        default:
            break; // the other instance's value wins
        }
    }
}

SettingsFile::SettingsFile(const Path &path) : m_path(path.toString()) { }

SettingsFile::~SettingsFile() = default;

SettingsFile::FileStamp SettingsFile::stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    return stamp;
}

QString SettingsFile::value(const QString &key, const QString &defaultValue) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend() || it->state == SettingEntry::Removed)
        return defaultValue;
    return it->value;
}

bool SettingsFile::setValue(const QString &key, const QString &value)
{
    const auto it = m_entries.constFind(key);
    if (it != m_entries.cend() && it->state != SettingEntry::Removed && it->value == value)
        return true;
    m_entries.insert(key, SettingEntry { value, SettingEntry::Changed });
    m_dirty = true;
    return true;
}

bool SettingsFile::remove(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return true;
    it->state = SettingEntry::Removed;
    m_dirty = true;
    return true;
}

bool SettingsFile::removeMatching(const QString &pattern)
{
    // Marked, not erased: an erased key leaves no trace for the merge with
    // another instance's copy, which would bring the key back.
    const QRegularExpression rx = wildcardPattern(pattern);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (rx.match(it.key()).hasMatch())
            it->state = SettingEntry::Removed;
    }
    m_dirty = true;
    return true;
}

void SettingsFile::resetToDefaults()
{
    m_entries.clear();
    QTx::LockFile lock(lockPathOf(m_path));
    // Resetting goes ahead even when another instance holds the lock for
    // longer than a second: the user asked for it, and the worst outcome is
    // that the other instance's next write brings its own settings back.
    lock.tryLock(LockTimeoutMs);
    // A FIFO or a device at the file's name is not the settings: it stays.
    if (holdsNoRegularFile(m_path)) {
        m_stamp = {};
        m_dirty = false;
        return;
    }
    const QString backup = backupPathOf(m_path);
    QFile::remove(backup);
    QFile::rename(m_path, backup);
    if (QFileInfo::exists(m_path)) {
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
        QFile::remove(m_path);
    }
    m_stamp = stampOf(m_path);
    m_dirty = false;
}

bool SettingsFile::readFile(const QString &path, SettingsMap &map)
{
    if (!QFileInfo::exists(path))
        return false;
    QTx::LockFile lock(lockPathOf(path));
    if (!lockForReading(lock, path))
        return false;
    return readLocked(path, map);
}

bool SettingsFile::writeFile(const QString &path, const SettingsMap &map)
{
    QTx::LockFile lock(lockPathOf(path));
    if (!lockForWriting(lock, path, nullptr))
        return false;
    return writeLocked(path, map, nullptr);
}

bool SettingsFile::reload()
{
    m_error.clear();
    if (!QFileInfo::exists(m_path))
        return false;
    QTx::LockFile lock(lockPathOf(m_path));
    if (!lockForReading(lock, m_path)) {
        m_error = heldLockText(m_path);
        tellNotRead(m_path, m_error);
        return false;
    }
    SettingsMap salvaged;
    QString damage;
    const ReadResult read = readSettings(m_path, m_entries, &salvaged, &damage);
    if (read == ReadResult::Damaged) {
        // A file cut in half keeps the settings before the cut: they become
        // this store's changes, so that the next save writes them to a new
        // file while the damaged one stays aside.
        const bool aside = moveDamagedAside(m_path, damage, salvaged.size());
        for (SettingEntry &entry : salvaged)
            entry.state = aside ? SettingEntry::Changed : SettingEntry::Loaded;
        m_entries = std::move(salvaged);
        m_dirty = aside && !m_entries.isEmpty();
        // Not moved: a stamp that matches nothing makes the next save look
        // at the file again, and it never writes over a damaged one.
        m_stamp = aside ? stampOf(m_path) : FileStamp {};
        return false;
    }
    if (read != ReadResult::Read) {
        m_error = damage;
        tellNotRead(m_path, m_error);
        return false;
    }
    m_stamp = stampOf(m_path);
    m_dirty = false;
    return true;
}

bool SettingsFile::write()
{
    QTx::LockFile lock(lockPathOf(m_path));
    if (!lockForWriting(lock, m_path, &m_error))
        return false;
    if (!writeLocked(m_path, m_entries, &m_error))
        return false;
    markWritten(m_entries);
    m_stamp = stampOf(m_path);
    m_dirty = false;
    return true;
}

bool SettingsFile::save()
{
    // One lock across the check, the re-read, the merge and the write: with a
    // lock per step another instance could write between our read and our
    // write, and our write would silently undo its change.
    QTx::LockFile lock(lockPathOf(m_path));
    if (!lockForWriting(lock, m_path, &m_error))
        return false; // still dirty: the next save tries again

    const FileStamp current = stampOf(m_path);
    SettingsMap fresh;
    SettingsMap salvaged;
    QString damage;
    const ReadResult read = current.exists && current != m_stamp
        ? readSettings(m_path, fresh, &salvaged, &damage)
        : ReadResult::Read;
    const bool changedOnDisk = current.exists && current != m_stamp
        && !(read == ReadResult::Damaged && m_dirty
             && moveDamagedAside(m_path, damage, salvaged.size()));
    if (changedOnDisk) {
        if (read != ReadResult::Read) {
            // Writing our changes alone would drop everything the other
            // instance wrote; keep them and try again at the next save.
            // What is not a regular file is never written over.
            m_error = damage;
            return true;
        }
        if (m_dirty) {
            mergeSettingChanges(fresh, m_entries);
            // On failure the local states are kept, so the next save merges
            // the same changes again.
            if (!writeLocked(m_path, fresh, &m_error))
                return true;
            m_entries = std::move(fresh);
            m_stamp = stampOf(m_path);
            m_dirty = false;
        } else {
            m_entries = std::move(fresh);
            m_stamp = current;
        }
        return true;
    }

    if (m_dirty && writeLocked(m_path, m_entries, &m_error)) {
        markWritten(m_entries);
        m_stamp = stampOf(m_path);
        m_dirty = false;
    }
    return false;
}
