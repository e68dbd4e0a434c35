// Keeps one running IDE per user: the first start listens on a local socket
// in a folder only its user may enter; a later start hands its message (a
// file to open) to it and ends. Both sides check that the other end belongs
// to the same user; the listener takes only a short, well-formed message and
// drops a peer that does not deliver one in time.
#pragma once

#include <QObject>
#include <QString>

class LocalConnection;
class LocalListener;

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
    // its user may enter, else in a folder of the user's own (listen() makes
    // it, only its user may enter it) in the temporary folder, with the
    // user's id in the names.
    static QString socketPath(const QString &key);
    QString socketPath() const { return m_path; }

    // Becomes the running instance: false when another instance of this user
    // runs, or the socket cannot be made (errorString() says which). A socket
    // file left by an instance that ended without removing it (a crash) is
    // replaced.
    bool listen();
    bool isListening() const;
    QString errorString() const { return m_error; }
    // Hands the message to the running instance and waits until it took it;
    // false when none runs, it belongs to another user or it refused. An
    // instance that is starting at the same moment is waited for.
    bool sendMessage(const QString &message, int timeoutMs = 5000);

    // How long a connection may take to deliver its message before it is
    // dropped (5 s).
    void setDeliveryTimeout(int milliseconds) { m_deliveryTimeoutMs = milliseconds; }

    // Whether the message is one the listener passes on: valid UTF-8 of at
    // most maxMessageBytes without control characters.
    static bool isAcceptableMessage(const QByteArray &bytes, QString *message);

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnection(LocalConnection *connection);
    void readMessage(LocalConnection *connection);
    // Whether another instance holds the lock: it runs, or is starting.
    bool lockIsHeld() const;

    QString m_path;
    QString m_lockPath;
    LocalListener *m_listener = nullptr;
    int m_lockFd = -1;
    int m_deliveryTimeoutMs = 5000;
    QString m_error;
};
