// The crash reporter's minimal SMTP client: one plain-text message per
// connection, no extensions, no authentication, no encryption.
#pragma once

#include "crashreport/clock.h"
#include "crashreport/hlinkerror.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

// Speaks the SMTP dialogue with host:port and returns true once the server has
// accepted the message. Throws HException for every failure: the socket
// link's texts, or "unexpected response: " and the server's reply line.
// A time-out of -1 makes a single connection attempt and sets no socket
// time-outs. The deadline bounds the whole exchange after the connection
// (the time-out bounds each wait only). Empty addresses are skipped; Bcc
// addresses appear in no header. Setting the cancel flag (not owned, may be
// null) from another thread ends the exchange with HLinkError (Cancelled).
bool sendMail(const QString &host, const QString &greetingDomain, const QString &sender,
              const QStringList &to, const QStringList &cc, const QStringList &bcc,
              const QString &subject, const QString &body, int port, int timeoutSeconds,
              const Clock &clock = Clock::system(),
              QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
              const std::atomic<bool> *cancel = nullptr);

// The message body as the lines that go out, without line ends or the SMTP
// dot-stuffing: the UTF-8 text split at LF, as it is while every line fits
// SMTP's limit of 998 bytes and holds no CR or NUL, otherwise all of it
// quoted-printable (lines of at most 76), so that every byte comes back. The
// encoding's header value ("8bit" or "quoted-printable") goes to
// transferEncoding when given.
QList<QByteArray> encodedMailBody(const QString &body, QByteArray *transferEncoding = nullptr);

// "Tue, 05 Mar 2024 14:07:09 +0000": the instant in UTC in RFC 5322 form,
// with English names whatever the locale.
QByteArray rfc5322Date(const QDateTime &instant);

// Where reports are mailed: the build's report host on port 25, unless a
// caller (test mode, a test) names another; and how long one wait (and the
// connection attempts) may take.
struct ReportRoute
{
    QString host;
    int port = 25;
    int waitSeconds = 10;

    static ReportRoute standard();
};

// The build's default report mail host, shared by test mode and report mode.
QString defaultReportMailHost();

// The limit on one whole mail exchange of a report, connection included.
constexpr std::chrono::milliseconds ReportMailDeadline = std::chrono::seconds(60);

// Mails a crash report (or a test report) to the build's report recipient
// with a ten-second time-out per wait and the deadline for the whole
// exchange (a test gives a short one, so as not to wait out the minute).
// Never throws: every failure is false, failure (when given) receives its
// technical text and reason its reason (Other for a failure outside the link).
// The cancel flag (not owned, may be null) calls the exchange off.
bool mailCrashReport(const QString &reportText, int port, const QString &host,
                     const Clock &clock = Clock::system(), QString *failure = nullptr,
                     std::chrono::milliseconds deadline = ReportMailDeadline,
                     HLinkError::Reason *reason = nullptr,
                     const std::atomic<bool> *cancel = nullptr, int waitSeconds = 10);

// Why a report did not reach the mail server, in words for the user (no
// final full stop): "The connection was refused by relay.example".
QString plainMailFailure(HLinkError::Reason reason, const QString &host);
