#include "crashreport/mailclient.h"

#include "crashreport/hclientsocketlink.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"

#include "productconfig.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int ReplyBufferSize = 4096;

// Reads one reply and checks its code. Continuation lines ("250-...", as real
// servers send in greetings and EHLO answers) are read up to the final line,
// whose code is the one that counts; otherwise the continuation lines would be
// taken as the replies to the commands that follow.
void expectReply(HClientSocketLink &link, int expectedCode)
{
    char buffer[ReplyBufferSize];
    QByteArray line;
    do {
        const int length = link.readLine(buffer, ReplyBufferSize);
        line = QByteArray(buffer, length);
    } while (line.size() >= 4 && line.at(3) == '-');

    bool isNumber = false;
    const int code = line.size() >= 3 ? line.left(3).toInt(&isNumber) : 0;
    if (!isNumber || code != expectedCode)
        throw HLinkError(HLinkError::UnexpectedReply, "unexpected response: " + line.toStdString());
}

void command(HClientSocketLink &link, const QString &text, int expectedCode)
{
    link.writeLine(text);
    expectReply(link, expectedCode);
}

// The longest line SMTP carries, its CRLF not counted: a server that holds
// to it refuses the whole message for one longer line.
constexpr qsizetype MailLineLimit = 998;
// Quoted-printable's own limit on an encoded line, its soft break included.
constexpr qsizetype EncodedLineLimit = 76;

// The body as lines of UTF-8 bytes, split at LF, the line end of the texts
// mailed here. A CR is the text's own, before an LF too: a name in a dump can
// hold "\r\n", and taken for a line end its CR would be lost on the way.
QList<QByteArray> textLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        lines.append(bytes.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Whether every line, with the dot that leads a line doubled, stays within
// the mail line limit as it is and holds only bytes that the 8-bit form
// carries: no CR (SMTP takes a CR only before LF, and a server that ends a
// line at a bare CR could see "\r.\r" end the message) and no NUL.
bool fitsAsItIs(const QList<QByteArray> &lines)
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
        return line.size() + (line.startsWith('.') ? 1 : 0) <= MailLineLimit && !line.contains('\r')
            && !line.contains('\0');
    });
}

// The lines in quoted-printable: what is not printable ASCII (a CR,
// a byte of a UTF-8 sequence, "=") as "=XX", a blank at a line's end too so
// that no relay strips it, long lines broken with soft breaks ("=" at the
// end) that a mail reader joins again. Every byte of the text comes back.
QList<QByteArray> quotedPrintable(const QList<QByteArray> &lines)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QList<QByteArray> encoded;
    for (const QByteArray &line : lines) {
        QByteArray current;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = uchar(line.at(i));
            const bool blank = byte == ' ' || byte == '\t';
            const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || (blank && i + 1 < line.size());
            char piece[3] = {char(byte), 0, 0};
            qsizetype pieceSize = 1;
            if (!literal) {
                piece[0] = '=';
                piece[1] = hexDigits[byte >> 4];
                piece[2] = hexDigits[byte & 15];
                pieceSize = 3;
            }
            if (current.size() + pieceSize > EncodedLineLimit - 1) {
                encoded.append(current + '=');
                current.clear();
            }
            current.append(piece, pieceSize);
        }
        encoded.append(current);
    }
    return encoded;
}

} // namespace

QList<QByteArray> encodedMailBody(const QString &body, QByteArray *transferEncoding)
{
    QList<QByteArray> lines = textLines(body.toUtf8());
    const bool asItIs = fitsAsItIs(lines);
    if (!asItIs)
        lines = quotedPrintable(lines);
    if (transferEncoding)
        *transferEncoding = asItIs ? QByteArray("8bit") : QByteArray("quoted-printable");
    return lines;
}

QByteArray rfc5322Date(const QDateTime &instant)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000",
                  days[date.dayOfWeek() - 1], date.day(), months[date.month() - 1], date.year(),
                  time.hour(), time.minute(), time.second());
    return QByteArray(text);
}

bool sendMail(const QString &host, const QString &greetingDomain, const QString &sender,
              const QStringList &to, const QStringList &cc, const QStringList &bcc,
              const QString &subject, const QString &body, int port, int timeoutSeconds,
              const Clock &clock, QDeadlineTimer deadline, const std::atomic<bool> *cancel)
{
    HClientSocketLink link(port, host.toLatin1(), timeoutSeconds, cancel);
    if (timeoutSeconds >= 0) {
        link.setReceiveTimeout(timeoutSeconds);
        link.setSendTimeout(timeoutSeconds);
    }
    link.setDeadline(deadline);

    expectReply(link, 220);
    command(link, QStringLiteral("HELO ") + greetingDomain, 250);
    command(link, QStringLiteral("MAIL FROM:<") + sender + QLatin1Char('>'), 250);
    for (const QStringList *list : {&to, &cc, &bcc}) {
        for (const QString &address : *list) {
            if (!address.isEmpty())
                command(link, QStringLiteral("RCPT TO:<") + address + QLatin1Char('>'), 250);
        }
    }
    command(link, QStringLiteral("DATA"), 354);

    // The message goes out in one send: line by line, each small segment
    // would wait for the server's delayed acknowledgement of the one before.
    QByteArray message;
    const auto addLine = [&message](const QByteArray &line) {
        message += line;
        message += "\r\n";
    };
    addLine((QStringLiteral("From: ") + sender).toLatin1());
    addLine((QStringLiteral("Subject: ") + subject).toLatin1());
    addLine(QByteArray("Date: ") + rfc5322Date(clock.currentDateTimeUtc()));
    if (!to.isEmpty())
        addLine((QStringLiteral("To: ") + to.join(QStringLiteral(", "))).toLatin1());
    if (!cc.isEmpty())
        addLine((QStringLiteral("Cc: ") + cc.join(QStringLiteral(", "))).toLatin1());
    addLine("User-Agent: Tamsolin Ravelbot");
    // The body is UTF-8, sent as it is while every line fits the mail line
    // limit and quoted-printable once one does not: a strict reader decodes
    // non-ASCII text only when the message says it is MIME and how its body
    // is encoded.
    QByteArray transferEncoding;
    const QList<QByteArray> lines = encodedMailBody(body, &transferEncoding);
    addLine("Content-Type: text/plain; charset=utf-8");
    addLine("MIME-Version: 1.0");
    addLine("Content-Transfer-Encoding: " + transferEncoding);
    addLine(QByteArray());
    // A line that begins with "." gets one more in front, so that only the
    // final "." line ends the message.
    for (const QByteArray &line : lines)
        addLine(line.startsWith('.') ? '.' + line : line);
    addLine(".");
    link.write(message.constData(), int(message.size()));
    expectReply(link, 250);

    // The message is accepted; what follows cannot change that. QUIT lets the
    // server end the session cleanly instead of seeing the connection drop.
    try {
        command(link, QStringLiteral("QUIT"), 221);
    } catch (const HException &) {
        // Deliberately ignored: a server that answers QUIT oddly, or not at
        // all within the time-out, has still taken the message.
    }
    return true;
}

ReportRoute ReportRoute::standard()
{
    return ReportRoute{defaultReportMailHost(), 25, 10};
}

QString defaultReportMailHost()
{
    return QStringLiteral(ZORVAN_REPORT_HOST);
}

bool mailCrashReport(const QString &reportText, int port, const QString &host, const Clock &clock,
                     QString *failure, std::chrono::milliseconds limit,
                     HLinkError::Reason *reason, const std::atomic<bool> *cancel,
                     int waitSeconds)
{
    if (reason)
        *reason = HLinkError::Other;
    // Started before the connection: the limit is on the whole exchange.
    const QDeadlineTimer deadline{limit};
    try {
        const QString subject = QString(productTitle()) + QLatin1Char(' ') + QString(versionText())
            + QStringLiteral(" Crash Report");
        return sendMail(host, QStringLiteral(ZORVAN_REPORT_HELO_DOMAIN),
                        QStringLiteral(ZORVAN_REPORT_SENDER),
                        {QStringLiteral(ZORVAN_REPORT_RECIPIENT)}, {}, {}, subject, reportText,
                        port, waitSeconds, clock, deadline, cancel);
    } catch (const HLinkError &e) {
        if (failure)
            *failure = e.text();
        if (reason)
            *reason = e.reason();
        return false;
    } catch (const HException &e) {
        if (failure)
            *failure = e.text();
        return false;
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromLocal8Bit(e.what());
        return false;
    } catch (...) {
        // Every failure is the same answer here: the report did not go out.
        if (failure)
            *failure = QStringLiteral("unknown failure");
        return false;
    }
}

QString plainMailFailure(HLinkError::Reason reason, const QString &host)
{
    switch (reason) {
    case HLinkError::UnknownHost:
        return QStringLiteral("The mail server %1 could not be found").arg(host);
    case HLinkError::Refused:
        return QStringLiteral("The connection was refused by %1").arg(host);
    case HLinkError::Unreachable:
        return QStringLiteral("The mail server %1 could not be reached").arg(host);
    case HLinkError::NoAnswer:
        return QStringLiteral("The mail server did not answer");
    case HLinkError::Closed:
        return QStringLiteral("The mail server closed the connection");
    case HLinkError::UnexpectedReply:
        return QStringLiteral("The mail server did not accept the report");
    case HLinkError::Cancelled:
        return QStringLiteral("Sending was cancelled");
    case HLinkError::Other:
        break;
    }
    return QStringLiteral("The connection to the mail server failed");
}
