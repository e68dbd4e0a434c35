#include "ide/singleinstance.h"

#include "platform/localsocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message is its length as a 32-bit big-endian number and its UTF-8
// bytes; the listener answers with one byte.
constexpr char accepted = 'A';
constexpr char refused = 'R';
constexpr int headerBytes = 4;

QString singleinstanceSystemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A folder that only this user may enter, and that is no link.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// Makes the folder, only its user may enter it, unless it is there; a folder
// there that is this user's own and no link is closed to others. False when
// it is someone else's, or a link: another user may have put it in the
// shared temporary folder first.
bool makePrivateFolder(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *error = singleinstanceSystemError(QStringLiteral("Cannot make the folder %1").arg(path));
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    const bool own = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == getuid()
            && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!own)
        *error = QStringLiteral("The folder %1 is not this user's own: it cannot hold the instance's socket")
                         .arg(path);
    return own;
}

QString safeKey(const QString &key)
{
    QString result;
    for (QChar c : key)
        result += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('-');
    return result;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_path(socketPath(key))
{
    m_lockPath = m_path.chopped(int(qstrlen(".socket"))) + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so that whoever takes the lock next
    // finds no socket of this instance.
    delete m_listener;
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::socketPath(const QString &key)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime + QLatin1Char('/') + safeKey(key) + QStringLiteral(".socket");
    const QString name = safeKey(key) + QLatin1Char('-') + QString::number(getuid());
    return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".socket");
}

bool SingleInstance::isListening() const
{
    return m_listener && m_listener->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    m_error.clear();
    const QString folder = QFileInfo(m_path).path();
    if (!isPrivateFolder(folder) && !makePrivateFolder(folder, &m_error))
        return false;
    // The running instance holds the lock for as long as it listens: so a
    // socket file found while the lock is free was left by an instance that
    // ended without removing it, and two starts at the same moment cannot
    // both take the socket.
    const QByteArray lockName = QFile::encodeName(m_lockPath);
    const int lock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) {
        m_error = singleinstanceSystemError(QStringLiteral("Cannot open %1").arg(m_lockPath));
        return false;
    }
    auto giveUp = [&](const QString &reason) {
        ::close(lock);
        m_error = reason;
        return false;
    };
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return giveUp(QStringLiteral("Another instance runs"));
    // One that listens without the lock still runs when it answers.
    {
        LocalClient probe;
        const LocalClient::ConnectResult answer = probe.connectTo(m_path, QDeadlineTimer(1000));
        if (answer == LocalClient::Connected || answer == LocalClient::Busy)
            return giveUp(QStringLiteral("Another instance runs"));
    }
    // The socket of an ended instance. Another user's file is not touched
    // (only possible where the folder is not ours alone).
    const QByteArray socketName = QFile::encodeName(m_path);
    struct stat info {};
    if (::lstat(socketName.constData(), &info) == 0
        && (info.st_uid != getuid() || ::unlink(socketName.constData()) != 0))
        return giveUp(QStringLiteral("The file %1 cannot be replaced").arg(m_path));
    auto *listener = new LocalListener(this);
    listener->setReadLimit(headerBytes + maxMessageBytes);
    if (!listener->listen(m_path)) {
        const QString reason = listener->errorString();
        delete listener;
        return giveUp(reason);
    }
    connect(listener, &LocalListener::newConnection, this, &SingleInstance::acceptConnection);
    m_listener = listener;
    m_lockFd = lock;
    return true;
}

bool SingleInstance::lockIsHeld() const
{
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void SingleInstance::acceptConnection(LocalConnection *connection)
{
    if (connection->peerUid() != getuid()) {
        connection->close();
        return;
    }
    // A peer that stops sending, or never ends its message, is dropped.
    QTimer::singleShot(m_deliveryTimeoutMs, connection, &LocalConnection::close);
    connect(connection, &LocalConnection::readyRead, this, [this, connection] { readMessage(connection); });
    connect(connection, &LocalConnection::peerClosed, connection, &LocalConnection::close);
}

bool SingleInstance::isAcceptableMessage(const QByteArray &bytes, QString *message)
{
    if (bytes.size() > maxMessageBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    if (message)
        *message = text;
    return true;
}

void SingleInstance::readMessage(LocalConnection *connection)
{
    const QByteArray &in = connection->received();
    if (!connection->isOpen() || in.size() < headerBytes)
        return;
    const quint32 length = (quint32(quint8(in[0])) << 24) | (quint32(quint8(in[1])) << 16)
        | (quint32(quint8(in[2])) << 8) | quint32(quint8(in[3]));
    QString message;
    bool ok = length <= quint32(maxMessageBytes);
    if (ok && in.size() < headerBytes + qsizetype(length))
        return; // the rest is on its way
    if (ok)
        ok = isAcceptableMessage(in.mid(headerBytes, qsizetype(length)), &message);
    // The answer is one byte on a fresh connection: it always fits.
    connection->sendNow(QByteArray(1, ok ? accepted : refused));
    connection->close();
    if (ok)
        emit messageReceived(message);
}

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    const QByteArray bytes = message.toUtf8();
    if (bytes.size() > maxMessageBytes)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    LocalClient client;
    for (;;) {
        const LocalClient::ConnectResult result = client.connectTo(m_path, deadline);
        if (result == LocalClient::Connected)
            break;
        // An instance that has the lock but no socket yet is starting at
        // this moment: it is waited for. Without one nothing is.
        if (result != LocalClient::NoListener || deadline.hasExpired() || !lockIsHeld())
            return false;
        ::poll(nullptr, 0, 10);
    }
    // The path may be another user's socket (where the folder is not ours
    // alone): nothing is told to it.
    if (client.peerUid() != getuid())
        return false;
    const quint32 length = quint32(bytes.size());
    const char header[headerBytes] = { char(length >> 24), char(length >> 16), char(length >> 8),
                                       char(length) };
    if (!client.sendAll(QByteArray(header, headerBytes) + bytes, deadline))
        return false;
    return client.receive(1, deadline) == QByteArray(1, accepted);
}
