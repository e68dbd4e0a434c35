// Cross-process mutual exclusion through the operating system's file locks.
// Only the lock itself counts, never the existence of the lock file, so a
// process that dies leaves no stale lock behind. The lock file is opened,
// or made, without following a symbolic link at its name: a link there
// makes no file where it points, and no lock is taken.
#pragma once

#include <QFile>
#include <QString>

namespace QTx {

class LockFile
{
public:
    explicit LockFile(const QString &path);
    virtual ~LockFile();

    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // One attempt at once, then one every 10 ms until timeoutMs has passed.
    bool tryLock(unsigned timeoutMs);
    bool isLocked() const { return m_locked; }

private:
    bool attempt();

    QByteArray m_path;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace QTx

// Takes an exclusive lock on an already open file without waiting; the lock
// lasts until the file is closed. False when the file has no system handle or
// someone else (another process or another handle here) holds the lock.
bool lockOpenFile(QFile &file);
