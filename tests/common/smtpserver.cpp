#include "smtpserver.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

namespace {

// Debian's interpreter, where python3-aiosmtpd is installed; another python3
// on PATH (a version manager's shim, say) usually lacks the module.
QString pythonProgram()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

} // namespace

SmtpServer::SmtpServer() = default;

SmtpServer::~SmtpServer()
{
    stop();
}

bool SmtpServer::start()
{
    stop();
    m_error.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // The server's own diagnostics go to the test's error stream.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(pythonProgram(),
                     {sourceDir() + QStringLiteral("/tests/common/smtpsink.py"), m_folder->path()});
    // Python's start and aiosmtpd's import take seconds on a loaded machine
    // (11-18 s were seen beside a dozen busy loops), so the server is waited
    // for by what it says or by its exit; the deadline only guards a hang.
    const QDeadlineTimer hangGuard(std::chrono::minutes(5));
    if (!m_process->waitForStarted(int(hangGuard.remainingTime()))) {
        m_error = QStringLiteral("cannot start the SMTP server: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // The first line is the port, printed once the socket listens.
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the SMTP server ended before it reported its port (exit status %1)")
                          .arg(m_process->exitCode());
            stop();
            return false;
        }
        if (hangGuard.hasExpired()) {
            m_error = QStringLiteral("the SMTP server did not report its port in five minutes");
            stop();
            return false;
        }
        // False when the child ends too; the loop then says so.
        m_process->waitForReadyRead(int(hangGuard.remainingTime()));
    }
    bool ok = false;
    m_port = m_process->readLine().trimmed().toUShort(&ok);
    if (!ok || m_port == 0) {
        m_error = QStringLiteral("the SMTP server reported no usable port");
        stop();
        return false;
    }
    return true;
}

void SmtpServer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    m_port = 0;
}

bool SmtpServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QList<ReceivedMail> SmtpServer::receivedMails() const
{
    QList<ReceivedMail> mails;
    if (!m_folder)
        return mails;
    const QDir dir(m_folder->path());
    const QStringList records =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &record : records) {
        QFile json(dir.filePath(record));
        if (!json.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject envelope = QJsonDocument::fromJson(json.readAll()).object();
        ReceivedMail mail;
        mail.helo = envelope.value(QStringLiteral("helo")).toString().toUtf8();
        mail.mailFrom = envelope.value(QStringLiteral("mail_from")).toString().toUtf8();
        const QJsonArray tos = envelope.value(QStringLiteral("rcpt_tos")).toArray();
        for (const QJsonValue &to : tos)
            mail.rcptTos.append(to.toString().toUtf8());
        QFile eml(dir.filePath(QFileInfo(record).completeBaseName() + QStringLiteral(".eml")));
        if (eml.open(QIODevice::ReadOnly))
            mail.content = eml.readAll();
        QFile text(dir.filePath(QFileInfo(record).completeBaseName() + QStringLiteral(".txt")));
        if (text.open(QIODevice::ReadOnly))
            mail.text = QString::fromUtf8(text.readAll());
        mails.append(mail);
    }
    return mails;
}

} // namespace testsupport
