#include "downloads/partfilewriter.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

std::atomic<qint64> s_maxBytesQueued{ PartFileWriter::DefaultMaxBytesQueued };

} // namespace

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
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: the blocks are large, and a buffer would only copy them
    // once more on their way to the disk.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = file->errorString();
        return false;
    }
    m_path = path;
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
    m_thread = std::thread([this, generation, owned = file.release()] {
        std::unique_ptr<QFile> file(owned);
        run(file.get(), generation);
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

QString PartFileWriter::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void PartFileWriter::run(QFile *file, quint64 generation)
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
                const QString md5 = operation.size ? hashFile(file->fileName()) : QString();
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
