// A real SMTP server for tests that mail: Debian's aiosmtpd (smtpsink.py beside
// this file) started as a child process on a free loopback port, stopped with
// the fixture. What it accepted is read back from the folder it writes to.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// One message as the server accepted it.
struct ReceivedMail
{
    QByteArray helo;            // the name the client gave in HELO/EHLO
    QByteArray mailFrom;        // envelope sender, without angle brackets
    QList<QByteArray> rcptTos;  // envelope recipients, in order
    QByteArray content;         // message bytes, CRLF line ends, dot-stuffing removed
    QString text;               // the text body as a mail reader decodes it, CRLF line ends
};

class SmtpServer
{
public:
    SmtpServer();
    ~SmtpServer();
    SmtpServer(const SmtpServer &) = delete;
    SmtpServer &operator=(const SmtpServer &) = delete;

    // Starts the server and waits until it accepts connections. False (with
    // errorString()) when it could not be started.
    bool start();
    void stop();

    bool isRunning() const;
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // The messages accepted so far, oldest first. A message is complete here
    // as soon as the client has seen its final 250 reply.
    QList<ReceivedMail> receivedMails() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testsupport
