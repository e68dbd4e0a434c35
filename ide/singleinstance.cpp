#include "ide/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message is its length as a 32-bit big-endian number and its UTF-8
// bytes; the listener answers with one byte.
constexpr char accepted = 'A';
constexpr char refused = 'R';
constexpr int headerBytes = 4;
// How long a connection may take to deliver its message.
constexpr int deliveryTimeoutMs = 5000;

// Whether the process at the other end of the connected local socket runs
// as this user.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// A folder that only this user may enter, and that is no link.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool isOwnFile(const QString &path)
{
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == getuid();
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
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &key)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime + QLatin1Char('/') + safeKey(key) + QStringLiteral(".socket");
    return QDir::tempPath() + QLatin1Char('/') + safeKey(key) + QLatin1Char('-')
        + QString::number(getuid()) + QStringLiteral(".socket");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    // Someone answers: another instance runs. (Qt's listener with access
    // options replaces a socket file at the path, so this is asked first.)
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(1000))
            return false;
    }
    // A file left by an ended instance is removed only when it is ours;
    // another user's file at this path is not touched.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()) {
        if (!isOwnFile(m_path) || !QLocalServer::removeServer(m_path))
            return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that stops sending is dropped.
        QTimer::singleShot(deliveryTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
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

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->property("zorvan-done").toBool())
        return;
    if (socket->bytesAvailable() < headerBytes)
        return;
    const QByteArray header = socket->peek(headerBytes);
    const quint32 length = (quint32(quint8(header[0])) << 24) | (quint32(quint8(header[1])) << 16)
        | (quint32(quint8(header[2])) << 8) | quint32(quint8(header[3]));
    QString message;
    bool ok = length <= quint32(maxMessageBytes);
    if (ok && socket->bytesAvailable() < headerBytes + qint64(length))
        return; // the rest is on its way
    if (ok) {
        socket->read(headerBytes);
        ok = isAcceptableMessage(socket->read(length), &message);
    }
    socket->setProperty("zorvan-done", true);
    socket->write(ok ? &accepted : &refused, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (ok)
        emit messageReceived(message);
}

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    const QByteArray bytes = message.toUtf8();
    if (bytes.size() > maxMessageBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The path may be another user's socket (in a shared temporary folder):
    // nothing is told to it.
    if (!peerIsThisUser(socket.socketDescriptor()))
        return false;
    const quint32 length = quint32(bytes.size());
    const char header[headerBytes] = { char(length >> 24), char(length >> 16), char(length >> 8),
                                       char(length) };
    socket.write(header, headerBytes);
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char answer = 0;
    socket.getChar(&answer);
    return answer == accepted;
}
