#include "downloads/partfilewriter.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<qint64> s_maxBytesQueued{ PartFileWriter::DefaultMaxBytesQueued };

// "a.zip.part" as "a.zip.<n>.part": still a part file to whoever lists the
// folder, and beside the taken name.
QString otherName(const QString &path, int n)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString number = QLatin1Char('.') + QString::number(n);
    if (dot <= slash + 1)
        return path + number;
    return path.left(dot) + number + path.mid(dot);
}

} // namespace

void MadeFile::removeIfUnchanged() const
{
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_dev == device
        && status.st_ino == inode)
        ::unlink(name.constData());
}

qint64 PartFileWriter::maxBytesQueued()
{
    return s_maxBytesQueued;
}

void PartFileWriter::setMaxBytesQueued(qint64 bytes)
{
    s_maxBytesQueued = qMax<qint64>(1, bytes);
}

PartFileWriter::PartFileWriter(QObject *parent)
    : QObject(parent)
{
}

PartFileWriter::~PartFileWriter()
{
    discard();
}

bool PartFileWriter::open(const QString &path)
{
    discard();
    m_made = MadeFile();
    // Made here and now, or not at all: O_EXCL fails on anything with the
    // name, a link to nothing included, so no link is followed and no file
    // of the user's is cut, written or later removed as this one.
    int fd = -1;
    QString made;
    for (int n = 0; fd < 0 && n <= MaxOtherNames; ++n) {
        made = n == 0 ? path : otherName(path, n);
        fd = ::open(QFile::encodeName(made).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    if (fd < 0) {
        m_error = QStringLiteral("%1 and the other names beside it are taken").arg(path);
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(QFile::encodeName(made).constData());
        return false;
    }
    m_made = MadeFile{ made, status.st_dev, status.st_ino };
    auto file = std::make_unique<QFile>();
    // Unbuffered: the blocks are large, and a buffer would only copy them
    // once more on their way to the disk.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        // Not closed here: whether a QFile that failed still holds the
        // handle is its own business, and a second close could end another
        // thread's file. It cannot fail for a new regular file.
        m_error = file->errorString();
        m_made.removeIfUnchanged();
        m_made = MadeFile();
        return false;
    }
    m_size = 0;
    m_finishing = false;
    m_queue.clear();
    m_queuedBytes = 0;
    m_stop = false;
    m_drainWanted = false;
    m_error.clear();
    // The writer thread uses and deletes it; it has no events to handle.
    file->moveToThread(nullptr);
    const quint64 generation = ++m_generation;
    m_thread = std::thread([this, generation, made, owned = file.release()] {
        std::unique_ptr<QFile> file(owned);
        run(file.get(), made, generation);
    });
    return true;
}

void PartFileWriter::write(QByteArray bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    m_size += bytes.size();
    std::lock_guard lock(m_mutex);
    if (!m_error.isEmpty())
        return; // a writer that failed takes nothing more
    m_queuedBytes += bytes.size();
    m_queue.push_back(Operation{ Operation::Write, std::move(bytes), 0, {} });
    m_work.notify_one();
}

bool PartFileWriter::isFull()
{
    std::lock_guard lock(m_mutex);
    if (m_queuedBytes < s_maxBytesQueued || !m_error.isEmpty())
        return false;
    m_drainWanted = true;
    return true;
}

void PartFileWriter::waitForRoom()
{
    std::unique_lock lock(m_mutex);
    // A writer that failed takes nothing more, so nothing waits for it.
    m_space.wait(lock, [this] { return m_queuedBytes < s_maxBytesQueued || !m_error.isEmpty() || m_stop; });
}

void PartFileWriter::truncate(qint64 size)
{
    if (!isOpen())
        return;
    m_size = size;
    push(Operation{ Operation::Truncate, {}, size, {} });
}

void PartFileWriter::finish(bool md5, Completion complete)
{
    if (!isOpen())
        return;
    m_finishing = true;
    push(Operation{ Operation::Finish, {}, md5 ? 1 : 0, std::move(complete) });
}

void PartFileWriter::push(Operation operation)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(operation));
    m_work.notify_one();
}

void PartFileWriter::discard()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        m_queuedBytes = 0;
        m_work.notify_one();
    }
    m_thread.join();
    // What the thread posted belongs to this file only.
    ++m_generation;
    m_finishing = false;
}

void PartFileWriter::remove()
{
    discard();
    m_made.removeIfUnchanged();
    m_made = MadeFile();
}

QString PartFileWriter::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void PartFileWriter::run(QFile *file, const QString &path, quint64 generation)
{
    const auto post = [this, generation](auto emitter) {
        QMetaObject::invokeMethod(
                this,
                [this, generation, emitter] {
                    if (generation == m_generation)
                        emitter(this);
                },
                Qt::QueuedConnection);
    };
    QString error;
    for (;;) {
        Operation operation;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                break;
            operation = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (operation.kind == Operation::Finish) {
            // The file is renamed into place once finished: its bytes must
            // be on the disk first, and a sync that fails fails the file.
            if (error.isEmpty() && (!file->flush() || ::fsync(file->handle()) != 0))
                error = file->error() != QFileDevice::NoError ? file->errorString()
                                                              : QString::fromLocal8Bit(std::strerror(errno));
            if (error.isEmpty()) {
                file->close();
                if (file->error() != QFileDevice::NoError)
                    error = file->errorString();
            }
            file->close();
            // The checks and the rename belong here too: a folder's sync or
            // the replacement of a large file can take a while, which the GUI
            // thread must not wait for.
            QString outcome;
            if (error.isEmpty()) {
                const QString md5 = operation.size ? hashFile(path) : QString();
                if (stopped())
                    break;
                if (operation.complete)
                    outcome = operation.complete(md5);
            }
            post([error, outcome](PartFileWriter *writer) { emit writer->finished(error, outcome); });
            break;
        }
        if (!error.isEmpty())
            continue; // everything after a failed block is dropped
        bool written = true;
        if (operation.kind == Operation::Write) {
            // A short write is followed by another, whose failure tells why
            // (a full disk, a file size limit).
            const char *data = operation.bytes.constData();
            qint64 left = operation.bytes.size();
            while (written && left > 0) {
                const qint64 done = file->write(data, left);
                written = done > 0;
                data += qMax<qint64>(0, done);
                left -= qMax<qint64>(0, done);
            }
        } else {
            written = file->resize(operation.size) && file->seek(operation.size);
        }
        std::lock_guard lock(m_mutex);
        if (operation.kind == Operation::Write)
            m_queuedBytes -= operation.bytes.size();
        if (m_drainWanted && m_queuedBytes <= s_maxBytesQueued / 2) {
            m_drainWanted = false;
            post([](PartFileWriter *writer) { emit writer->drained(); });
        }
        if (!written) {
            error = file->errorString();
            m_error = error;
            m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                         [](const Operation &o) { return o.kind != Operation::Finish; }),
                          m_queue.end());
            m_queuedBytes = 0;
            post([error](PartFileWriter *writer) { emit writer->failed(error); });
        }
        m_space.notify_all();
    }
    file->close();
}

bool PartFileWriter::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

QString PartFileWriter::hashFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stopped())
            return {};
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}
