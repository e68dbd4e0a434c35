// Keeps one running IDE per user: the first start listens on a local socket
// that only its user may reach; a later start hands its message (a file to
// open) to it and ends. Both sides check that the other end belongs to the
// same user, and the listener takes only a short, well-formed message.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The largest message taken, in bytes of UTF-8.
    static constexpr int maxMessageBytes = 16 * 1024;

    // key: one name per product; the socket's name adds the user.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Where the socket lives: in $XDG_RUNTIME_DIR when that is a folder only
    // its user may enter, else in the temporary folder with the user's id in
    // the name.
    static QString socketPath(const QString &key);
    QString socketPath() const { return m_path; }

    // Becomes the running instance: false when another instance of this user
    // answers on the socket, or the socket cannot be made. A socket file
    // left by an ended instance of this user is replaced.
    bool listen();
    bool isListening() const;
    // Hands the message to the running instance and waits until it took it;
    // false when none runs, it belongs to another user or it refused.
    bool sendMessage(const QString &message, int timeoutMs = 5000);

    // Whether the message is one the listener passes on: valid UTF-8 of at
    // most maxMessageBytes without control characters.
    static bool isAcceptableMessage(const QByteArray &bytes, QString *message);

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnection();
    void readMessage(QLocalSocket *socket);

    QString m_path;
    QLocalServer *m_server = nullptr;
};
