// The one way the library replaces the contents of a file a user keeps: the
// new bytes go to a temporary file beside the target, reach the disk, take
// over what the user set on the old file and are renamed over it, so that a
// full disk, a failing disk or a kill at any moment leaves either the old
// file or the new one at the path, whole, and never nothing.
#pragma once

#include <QIODevice>
#include <QString>

#include <sys/types.h>

#include <functional>

namespace QTx {

// What a folder looked like when a write last saw it: a change of its
// entries changes its modification time.
struct FolderStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 seconds = -1;
    long nanoseconds = 0;

    bool valid() const { return seconds >= 0; }
    bool operator==(const FolderStamp &other) const
    {
        return device == other.device && inode == other.inode && seconds == other.seconds
            && nanoseconds == other.nanoseconds;
    }
};

class SaveFile : public QIODevice
{
public:
    explicit SaveFile(const QString &path, QObject *parent = nullptr);
    // Not committed: the temporary file is removed and the target untouched.
    ~SaveFile() override;

    // The path as given (a symbolic link stays named as given).
    QString fileName() const;

    // WriteOnly, with or without Text. Makes the temporary file beside the
    // file a symbolic link at the path resolves to, first removing what
    // writes of that file killed before their commit left there (see
    // removeSaveLeftovers). False and errorString() when it cannot be made
    // (a read-only or vanished folder), or when the file exists and its
    // owner protected it: "Permission denied" for a file without its owner's
    // write bit, even for root, who may write any file.
    bool open(OpenMode mode) override;

    // Makes the written bytes the file. Flushes and syncs them (a failed
    // sync fails), gives the temporary file the old file's mode, owner and
    // group where the process may set them, its ACL and extended attributes
    // (a new file gets setNewFileMode's mode less the umask), makes the
    // backup as a hard link of the old file, renames over the target (a
    // symbolic link stays a link and its target gets the bytes) and syncs
    // the folder. False: errorString() holds the system's reason, the old
    // bytes are still at the path and the temporary file is gone.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    // Before the rename, path (e.g. "w.c.bak") becomes a hard link to the old
    // file, replacing what was there; nothing when there is no old file.
    void setBackupPath(const QString &path);
    // The mode of a file that does not exist yet, before the umask (0666
    // unless set). Set it before open().
    void setNewFileMode(unsigned mode);

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool flushBuffer();
    bool fail(int error);
    void dropTemporary();

    QString m_path;
    QByteArray m_target;     // the file the path resolves to
    QByteArray m_temporary;  // beside m_target while open
    QByteArray m_buffer;
    QString m_backupPath;
    unsigned m_newFileMode = 0666;
    int m_fd = -1;
    int m_writeError = 0;
    bool m_createdWithNewMode = false;
    FolderStamp m_folderStamp;
};

// Writes the whole buffer with SaveFile. False: *error (when given) holds
// the system's reason and the old file keeps its bytes.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Makes a file already written and synced elsewhere (a download's part
// file) the file at target, as commit() makes a temporary one, except that
// no link at target is followed: the file always lands in target's folder
// under target's name. With replace, an old file at target is replaced in
// one step and its mode, owner, group, ACL and extended attributes stay,
// but a file its owner protected is refused as open() refuses it; a link at
// target (even one to nothing) is replaced by the file itself, and what it
// named stays as it was. Without replace, anything already at target, even
// a link to nothing, is never replaced. A written file on another file
// system than the target's is copied beside target and then removed.
// False: *reason (when given) holds the system's reason and target is as it
// was.
bool placeWrittenFile(const QString &written, const QString &target, bool replace, QString *reason = nullptr);

// 0 when the file at path (through its links) may be replaced as open()
// would replace it, else why not: EACCES for a file its owner made
// read-only. 0 when nothing or no regular file is there.
int replaceRefusal(const QString &path);

// Gives the open file fd what the user set on the file at path (through its
// links): owner and group where the process may set them, ACL, extended
// attributes and last the mode, as commit() gives them to its temporary
// file. For writers that stage a file of their own and rename it over path;
// false when path holds no regular file.
bool keepAttributesOf(const QString &path, int fd);

// What a user is told when a file could not be saved: that the write failed
// and the system's reason ("No space left on device"), which tells a full
// disk from a protected folder; without a reason, the path alone.
QString cannotWriteText(const QString &path, const QString &reason);

// Removes the temporary files that a write to path killed before its commit
// left beside the file path resolves to (a write still running in another
// process keeps its own); returns how many were removed. Only a file under
// a name the writer made for that very file goes (the name holds a tag of
// its inode): a user's file, or a copy of a leftover, that merely carries
// such a name stays, and so does what earlier versions left under their
// ".NAME.save-..." names. Every SaveFile does it when it opens: a folder it
// found clean is listed again only once something other than this
// process's own saves changed it, or after a couple of seconds.
int removeSaveLeftovers(const QString &path);

// For a writer whose killed write may have left the newest copy of what it
// keeps (a recovery copy cut off just before its rename): hands each
// leftover that removeSaveLeftovers would remove to take, oldest first,
// while this process holds its lock, so that no other write's sweep removes
// it meanwhile. take may read it, rename it or leave it for the next sweep.
// Returns how many were handed over.
int takeSaveLeftovers(const QString &path, const std::function<void(const QString &leftover)> &take);

// The process's file-creation mask, read without changing it: umask() can
// only be read by setting it, which would race with other threads.
mode_t currentUmask();

} // namespace QTx
