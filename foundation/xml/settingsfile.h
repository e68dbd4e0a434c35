// A set of string settings kept in memory and persisted in a small XML file
// that several running instances share. Every entry remembers whether it was
// read, changed or removed here, so that a save can merge this instance's
// changes into what another instance wrote meanwhile instead of overwriting it.
#pragma once

#include "foundation/path.h"

#include <QMap>
#include <QString>

#include <sys/types.h>

struct SettingEntry
{
    enum State { Loaded = 0, Changed = 1, Removed = 2 };

    QString value;
    int state = Loaded;

    bool operator==(const SettingEntry &other) const = default;
};

using SettingsMap = QMap<QString, SettingEntry>;

class SettingsFile
{
public:
    explicit SettingsFile(const Path &path);
    virtual ~SettingsFile();

    Path path() const { return Path(m_path); }
    bool isDirty() const { return m_dirty; }
    const SettingsMap &entries() const { return m_entries; }

    QString value(const QString &key, const QString &defaultValue = QString()) const;
    bool setValue(const QString &key, const QString &value);
    bool remove(const QString &key);
    // Marks as removed every key matching the wildcard pattern as a whole
    // ("*", "?" and "[...]" sets, case-sensitive; "*" also spans "/"), so
    // that a merge with another instance's copy removes them there too.
    bool removeMatching(const QString &pattern);
    void resetToDefaults();

    // Reads the file; false when it is missing, cannot be read, does not
    // parse, or another program holds its lock for more than a second. Where
    // the lock file cannot be made (a read-only mount, a folder the user may
    // not write, a link at its name, which is never followed) the file is
    // read without it. One that does not parse is moved aside to a
    // ".damaged" sibling (the user told once, QTx::tellUser) and the
    // settings whole before the damage are kept as this store's changes, to
    // be saved to a new file. Only a regular file is read, through its
    // links: a FIFO or a device there blocks nothing. A file that is there
    // but is not read is left as it is and the user told why (also in
    // errorString()); the settings stay as they were, and nothing is ever
    // written through what is not a regular file.
    bool reload();
    bool write();
    // Returns true when another instance had changed the file since this
    // store last read or wrote it (the file was then re-read and merged).
    // A file that is there but does not parse is moved aside as reload does
    // when there is something to write.
    bool save();
    // Why the last write or save left the store dirty, or why the last
    // reload did not read the file that is there: the system's reason, the
    // lock another program holds, or that it is not a regular file.
    QString errorString() const { return m_error; }

    static bool readFile(const QString &path, SettingsMap &map);
    static bool writeFile(const QString &path, const SettingsMap &map);

    // What identifies one version of the file on disk. Every write replaces
    // the file by renaming a new one over it, so the inode changes even when
    // two writes fall into the same tick of the file system's clock.
    struct FileStamp
    {
        bool exists = false;
        qint64 mtimeNs = 0;
        ino_t inode = 0;
        qint64 size = 0;
        bool operator==(const FileStamp &other) const = default;
    };
    static FileStamp stampOf(const QString &path);

private:
    QString m_path;
    SettingsMap m_entries;
    FileStamp m_stamp;
    bool m_dirty = false;
    QString m_error;
};

// Escapes the five XML specials (and a carriage return, which XML would
// otherwise turn into a line feed); every other character is left as it is.
QString escapeXml(const QString &text);
// escapeXml for an attribute value: tabs and line feeds as character references too.
QString escapeXmlAttribute(const QString &text);
QString unescapeXmlText(const QString &text);
void mergeSettingChanges(SettingsMap &fresh, const SettingsMap &local);
