// This process's data segment as /proc reports it, and its data limit
// lowered for a scope's time, as under "ulimit -d": for tests of what a
// reader or the reporter does when memory runs out.
#pragma once

#include <QFile>

#include <sys/resource.h>

namespace testsupport {

// The process's data segment in bytes (VmData), or 0 when unreadable.
inline qint64 dataSegmentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The data limit lowered to what the process holds now and the given bytes
// more, until the scope ends.
class DataLimit
{
public:
    explicit DataLimit(qint64 more)
    {
        getrlimit(RLIMIT_DATA, &m_saved);
        const qint64 data = dataSegmentBytes();
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(data + more);
        m_set = data > 0 && setrlimit(RLIMIT_DATA, &lowered) == 0;
    }
    ~DataLimit() { setrlimit(RLIMIT_DATA, &m_saved); }
    DataLimit(const DataLimit &) = delete;
    DataLimit &operator=(const DataLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_saved {};
    bool m_set = false;
};

} // namespace testsupport
