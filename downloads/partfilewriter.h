// The ".part" file of one download, written by a thread of its own so that
// a disk that is slow for a moment (write-back, a busy journal) never holds
// up the GUI thread: blocks, cuts, the final close and what the finished
// file's owner does with it (its checks and rename) are queued and done in
// the order given, and a failure comes back with the system's reason.
// The file is one the writer makes itself, exclusively: whatever already
// has its name (a link, a user's file, what a download killed before its end
// left) is never written, cut or removed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

class QFile;

// The file a part file writer made: its name, and what tells it from a file
// put under that name since.
struct MadeFile
{
    QString path; // empty: none was made
    dev_t device = 0;
    ino_t inode = 0;

    // Removes the file when its name still names it; a file that took its
    // place stays. Safe from any thread.
    void removeIfUnchanged() const;
};

class PartFileWriter : public QObject
{
    Q_OBJECT
public:
    // The most bytes queued before the writer is full: enough to ride out
    // a stall of the disk at network speed, few enough that a disk slower
    // than the network does not fill memory with the file.
    static constexpr qint64 DefaultMaxBytesQueued = qint64(32) << 20;
    static qint64 maxBytesQueued();
    // Tests make it small, to see a transfer held back and let go.
    static void setMaxBytesQueued(qint64 bytes);

    explicit PartFileWriter(QObject *parent = nullptr);
    // As discard(): nothing is written after the writer is gone.
    ~PartFileWriter() override;

    // The most other names tried beside a taken one: "a.zip.1.part" to
    // "a.zip.99.part" for "a.zip.part".
    static constexpr int MaxOtherNames = 99;

    // Makes a new empty file at path and starts the writer thread. When
    // something already has that name (even a link to nothing), the file is
    // made beside it under a number before its last suffix, and what had the
    // name stays as it was; path() tells the name made. False, with
    // errorString() set, when no file can be made.
    bool open(const QString &path);
    // The file made by the last open, empty before one; it stays known
    // after finish and discard, until remove.
    QString path() const { return m_made.path; }
    const MadeFile &madeFile() const { return m_made; }
    // Open, and neither finished nor discarded.
    bool isOpen() const { return m_thread.joinable() && !m_finishing; }
    // Queues the bytes at the file's end; never waits.
    void write(QByteArray bytes);
    // Whether the queued bytes reached the limit. When it says so, drained
    // follows once half of them are written.
    bool isFull();
    // For a caller that cannot hold its data back: waits until the queue
    // is below the limit again (or the writer failed).
    void waitForRoom();
    // Queues cutting the file to the size; later writes follow it.
    void truncate(qint64 size);
    // The file's size once everything queued so far is written.
    qint64 size() const { return m_size; }
    // What the writer thread does once every block is on disk and the file
    // is closed: given its MD5 in hexadecimal (empty unless asked for, or
    // when it cannot be read), it checks and places the file and returns
    // the outcome that finished reports. It runs while the writer's owner
    // may already be gone, so it holds what it needs by value.
    using Completion = std::function<QString(const QString &md5)>;
    // Queues closing the file, with md5 reading back its MD5, and then
    // complete; finished follows once everything queued before is on disk
    // and complete has returned. complete never starts once the writer is
    // discarded.
    void finish(bool md5, Completion complete = {});
    // Drops what is queued, waits for a write in progress (or a completion
    // that started: the file is then placed or not, never half) and closes
    // the file; finished never comes. The file may be removed right after.
    void discard();
    // As discard, and then removes the file made, unless something else
    // has its name by now.
    void remove();
    // Why the last open, or the first write, failed.
    QString errorString() const;

signals:
    // The first write or cut that failed, with its reason; what was
    // queued after it is dropped.
    void failed(const QString &reason);
    // After finish: the error (empty when every block was written and the
    // file closed) and, when there was none, what the completion returned.
    void finished(const QString &error, const QString &outcome);
    // After isFull() said so: half of the queued bytes are written.
    void drained();

private:
    struct Operation
    {
        enum Kind { Write, Truncate, Finish } kind;
        QByteArray bytes;
        qint64 size = 0; // Truncate: the new size; Finish: whether to hash
        Completion complete; // Finish
    };
    void push(Operation operation);
    void run(QFile *file, const QString &path, quint64 generation);
    // In the writer thread: the MD5 of the closed file, given up when the
    // writer is discarded; empty when it cannot be read.
    QString hashFile(const QString &path);
    bool stopped() const;

    std::thread m_thread;
    MadeFile m_made;
    qint64 m_size = 0;
    bool m_finishing = false;
    // Counts the files opened and discarded, so that what a thread of an
    // earlier file posted is dropped.
    quint64 m_generation = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // the writer waits for operations
    std::condition_variable m_space; // write() waits for queued bytes to go
    std::deque<Operation> m_queue;   // guarded by m_mutex, as are below
    qint64 m_queuedBytes = 0;
    bool m_stop = false;
    bool m_drainWanted = false; // drained is posted when the queue is low
    QString m_error;
};
