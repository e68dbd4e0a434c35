/*
 * Checks the mail sender from the outside: the SMTP dialogue it holds, the headers and body it
 * produces, the encoding it picks and the way it fails. Two kinds of server stand opposite it. A
 * LoopbackServer playing a scriptedSmtp session records the raw client stream, for byte-exact
 * checks and for faults, while testsupport::SmtpServer takes whole mails and gives back envelope,
 * content and decoded text. sendMail throws HException when the exchange fails, and sendError
 * turns that into a string to compare.
 */
#include "crashreport/mailclient.h"
#include "foundation/hexception.h"

#include "common/smtpserver.h"
#include "fixedclock.h"
#include "loopbackserver.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Passed to each sendMail call, so that the Date header is the same on each run and whole mails
// can be compared byte for byte.
const FixedClock clock2024(march5th2024(), QTimeZone::utc());

// Sends one mail without Cc or Bcc and returns the exception's message, or "sent" if nothing was
// thrown. The time-out is in seconds; with -1 a refused connection is not tried again.
std::string sendError(quint16 port, const QStringList &to, int timeout = 5,
                      const QString &body = QStringLiteral("body\n"))
{
    try {
        sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("morvec.example"),
                 QStringLiteral("crashreport@morvec.example"), to, {}, {},
                 QStringLiteral("Subject"), body, port, timeout, clock2024);
    } catch (const HException &e) {
        return e.message();
    }
    return "sent";
}

} // namespace

TEST(MailClient, DateIsRfc5322InUtcWithEnglishNames)
{
    EXPECT_EQ(rfc5322Date(march5th2024()), "Tue, 05 Mar 2024 14:07:09 +0000");
    // Berlin is one hour ahead of UTC in winter, so half past midnight on the 29th is 23:30 on the
    // 28th in UTC. Weekday and date must be taken after the conversion, or the header would say
    // Sunday the 29th.
    const QDateTime berlin(QDate(2024, 12, 29), QTime(0, 30, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(rfc5322Date(berlin), "Sat, 28 Dec 2024 23:30:00 +0000");
}

// Pins the order of commands and headers as well as their bytes. In the body each LF becomes CR
// LF. The line .b gets a second dot, because the receiver strips one leading dot from a line. The
// text "last" has no line end of its own and gets one, so that the lone dot that ends the data
// stands on its own line.
TEST(MailClient, ClientStreamIsByteExact)
{
    LoopbackServer server(scriptedSmtp({}));
    EXPECT_TRUE(sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("morvec.example"),
                         QStringLiteral("crashreport@morvec.example"),
                         {QStringLiteral("reports@morvec.example")}, {}, {},
                         QStringLiteral("Morvec Halvorin for ARM 8.02 Crash Report"),
                         QStringLiteral("first\n.b\nlast"), server.port(), 5, clock2024));
    // The result holds the client's half of the dialogue only; the server's replies are not in it.
    EXPECT_EQ(server.finish(),
              QByteArray("HELO morvec.example\r\n"
                         "MAIL FROM:<crashreport@morvec.example>\r\n"
                         "RCPT TO:<reports@morvec.example>\r\n"
                         "DATA\r\n"
                         "From: crashreport@morvec.example\r\n"
                         "Subject: Morvec Halvorin for ARM 8.02 Crash Report\r\n"
                         "Date: Tue, 05 Mar 2024 14:07:09 +0000\r\n"
                         "To: reports@morvec.example\r\n"
                         "User-Agent: Tamsolin Ravelbot\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n"
                         "\r\n"
                         "first\r\n"
                         "..b\r\n"
                         "last\r\n"
                         ".\r\n"
                         "QUIT\r\n"));
}

// The envelope names the To addresses first, then Cc, then Bcc.
TEST(MailClient, RecipientsInOrderSkippingEmptyOnesAndCcHeader)
{
    LoopbackServer server(scriptedSmtp({}));
    EXPECT_TRUE(sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("d"), QStringLiteral("s@d"),
                         {QString(), QStringLiteral("to@d")}, {QStringLiteral("cc@d")},
                         {QStringLiteral("bcc@d"), QString()}, QStringLiteral("x"), QString(),
                         server.port(), 5, clock2024));
    const QByteArray stream = server.finish();
    EXPECT_TRUE(stream.contains("MAIL FROM:<s@d>\r\nRCPT TO:<to@d>\r\nRCPT TO:<cc@d>\r\n"
                                "RCPT TO:<bcc@d>\r\nDATA\r\n"))
        << stream.constData();
    // Five addresses went in and two of them were empty, one in To and one in Bcc, which leaves
    // three.
    EXPECT_EQ(stream.count("RCPT TO:"), 3);
    EXPECT_TRUE(stream.contains("\r\nCc: cc@d\r\n"));
    // The search is case-sensitive, so the address bcc@d in the envelope does not match, while a
    // Bcc header would and would show the blind recipient to the others. The first half of the
    // condition already follows from the check of the RCPT lines above.
    EXPECT_FALSE(stream.contains("bcc@d>\r\nDATA") && stream.contains("Bcc"));
    // An empty body sends no body line before the end mark.
    EXPECT_TRUE(stream.contains("Encoding: 8bit\r\n\r\n.\r\n"));
}

// One scripted fault, with the message it must cause and how far the client may get before it
// gives up.
struct FaultCase
{
    const char *name;
    SmtpScript script;
    // Seconds for one wait. Only the silent server makes the client wait it out, so that case uses
    // 1 and the others 5.
    int timeout;
    // A server that hangs up right after its greeting may be noticed while the client writes its
    // command or while it reads the reply, so that case allows two messages.
    std::vector<std::string> messages; // any of these
    // An empty value skips the check, here and in the next field.
    QByteArray streamContains;         // the client got this far
    QByteArray streamLacks;            // and no further
};

class MailFault : public ::testing::TestWithParam<FaultCase> {};

// The message alone would not show that the client stopped; the recorded stream does. After a
// refused recipient, for example, it must hold the RCPT line but no DATA.
TEST_P(MailFault, FailsWithTheReasonAndStops)
{
    const auto &c = GetParam();
    LoopbackServer server(scriptedSmtp(c.script));
    const std::string message = sendError(server.port(), {QStringLiteral("to@d")}, c.timeout);
    EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), message), c.messages.end())
        << message;
    const QByteArray stream = server.finish();
    if (!c.streamContains.isEmpty())
        EXPECT_TRUE(stream.contains(c.streamContains)) << stream.constData();
    if (!c.streamLacks.isEmpty())
        EXPECT_FALSE(stream.contains(c.streamLacks)) << stream.constData();
}

// The last line of a multi-line reply decides: "250-fine so far" is a mere continuation, so "550
// but no" is reported as the refusal and MAIL is not sent. A reply that does not begin with a
// number, such as "hello", counts as unexpected too and is quoted in full.
INSTANTIATE_TEST_SUITE_P(
    Table, MailFault,
    ::testing::Values(
        FaultCase{"greeting_554", {.greeting = "554 no service here"}, 5,
                  {"unexpected response: 554 no service here"}, {}, "HELO"},
        FaultCase{"recipient_550", {.rcptReply = "550 no such user"}, 5,
                  {"unexpected response: 550 no such user"}, "RCPT TO:<to@d>\r\n", "DATA"},
        FaultCase{"helo_multiline_refused", {.heloReply = "250-fine so far\r\n550 but no"}, 5,
                  {"unexpected response: 550 but no"}, "HELO", "MAIL"},
        FaultCase{"greeting_without_number", {.greeting = "hello"}, 5,
                  {"unexpected response: hello"}, {}, "HELO"},
        FaultCase{"close_after_greeting", {.closeAfterGreeting = true}, 5,
                  {"HSocketLink read connection closed", "HSocketLink write connection closed"},
                  {}, "MAIL"},
        FaultCase{"silent_server", {.silent = true}, 1, {"HSocketLink read error"}, {}, "HELO"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MailClient, MultiLineGreetingIsReadToItsLastLine)
{
    // A hyphen after the code announces a further line, a space marks the last one. A client that
    // stopped at the first line would take the rest of the greeting for the replies to its next
    // commands, and the dialogue would be out of step from there on.
    LoopbackServer server(scriptedSmtp(
        {.greeting = "220-relay.example ESMTP\r\n220-no spam\r\n220 ready",
         .heloReply = "250-relay.example\r\n250 SIZE 1000"}));
    EXPECT_EQ(sendError(server.port(), {QStringLiteral("to@d")}), "sent");
    const QByteArray stream = server.finish();
    EXPECT_TRUE(stream.startsWith("HELO morvec.example\r\nMAIL FROM:")) << stream.constData();
}

TEST(MailClient, SilentServerFailsAfterTheTimeout)
{
    LoopbackServer server(scriptedSmtp({.silent = true}));
    QElapsedTimer timer;
    timer.start();
    // The server is silent until the client closes: the time-out ended the
    // wait; a loaded machine only makes it later.
    EXPECT_EQ(sendError(server.port(), {QStringLiteral("to@d")}, 1), "HSocketLink read error");
    // Connecting is measured too, which can only lengthen the time. The bound of 900 ms leaves
    // some slack below the time-out of one second.
    EXPECT_GE(timer.elapsed(), 900);
    server.finish();
}

// Under a long limit on the whole exchange, each wait still ends after its
// own time-out: a silent server must not cost the whole limit.
TEST(MailClient, SilentServerFailsAfterTheTimeoutWithinALongDeadline)
{
    LoopbackServer server(scriptedSmtp({.silent = true}));
    std::string message = "sent";
    try {
        // Two limits in two units: 1 is the time-out of a single wait in seconds, 30000 the
        // deadline for the whole exchange in milliseconds. sendError takes no deadline, so
        // sendMail is called directly.
        sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("d"), QStringLiteral("s@d"),
                 {QStringLiteral("to@d")}, {}, {}, QStringLiteral("x"), QStringLiteral("body\n"),
                 server.port(), 1, clock2024, QDeadlineTimer(30000));
    } catch (const HException &e) {
        message = e.message();
    }
    // The deadline would say "HSocketLink read time limit passed".
    EXPECT_EQ(message, "HSocketLink read error");
    server.finish();
}

// Without a time-out there is one attempt: retrying would go on for ever.
TEST(MailClient, NothingListeningFailsWithoutTimeout)
{
    // Nothing listens on this port, so the connection is refused and no server object is needed.
    const quint16 port = LoopbackServer::closedPort();
    EXPECT_EQ(sendError(port, {QStringLiteral("to@d")}, -1),
              "unable to connect to 127.0.0.1:" + std::to_string(port));
}

TEST(MailClient, RealServerReceivesEnvelopeHeadersAndBody)
{
    testsupport::SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    // A line with nothing but a dot would end the mail early if it were sent bare, so it travels
    // as two dots and the server takes one away again. The umlauts go out as UTF-8 bytes, and the
    // last line has no end of its own.
    const QString body = QStringLiteral("Gr\u00fc\u00dfe aus M\u00fcnchen\n.\n.b\nno end");
    EXPECT_TRUE(sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("morvec.example"),
                         QStringLiteral("crashreport@morvec.example"),
                         {QStringLiteral("to@morvec.example")}, {QStringLiteral("cc@morvec.example")},
                         {QStringLiteral("bcc@morvec.example")}, QStringLiteral("Report"), body,
                         smtp.port(), 10, clock2024));
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    const auto &mail = mails.first();
    EXPECT_EQ(mail.helo, "morvec.example");
    EXPECT_EQ(mail.mailFrom, "crashreport@morvec.example");
    // The Bcc address appears here in the envelope, while the content compared next has no line
    // for it.
    EXPECT_EQ(mail.rcptTos, (QList<QByteArray>{"to@morvec.example", "cc@morvec.example",
                                               "bcc@morvec.example"}));
    // The content is compared after the server has undone the doubled dots: the body with CR LF
    // line ends, plus the one added after "no end".
    EXPECT_EQ(mail.content,
              QByteArray("From: crashreport@morvec.example\r\n"
                         "Subject: Report\r\n"
                         "Date: Tue, 05 Mar 2024 14:07:09 +0000\r\n"
                         "To: to@morvec.example\r\n"
                         "Cc: cc@morvec.example\r\n"
                         "User-Agent: Tamsolin Ravelbot\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n"
                         "\r\n")
                  + body.toUtf8().replace("\n", "\r\n") + "\r\n");
}

// Bodies whose lines press on the 998-byte line limit, mailed to a server
// that refuses any longer line: each arrives, a mail reader gets back every
// byte, and the body goes as it is while every line fits.
struct BodyCase
{
    const char *name;
    QString body;
    // Either 8bit, for a body that goes as it is, or quoted-printable. Length is not the only
    // ground for encoding: the table also expects it for short lines that hold a CR or a NUL.
    QByteArray encoding;
};

class MailBody : public ::testing::TestWithParam<BodyCase> {};

// Three views of one mail: the header shows which encoding was chosen, the raw content that no
// line is too long, and the decoded text that nothing was lost.
TEST_P(MailBody, ArrivesWholeThroughAServerThatHoldsToTheLineLimit)
{
    const BodyCase &c = GetParam();
    testsupport::SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    EXPECT_EQ(sendError(smtp.port(), {QStringLiteral("to@d")}, 10, c.body), "sent");
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &content = mails.first().content;
    EXPECT_TRUE(content.contains("\r\nContent-Transfer-Encoding: " + c.encoding + "\r\n\r\n"));
    // Splitting at LF leaves the CR on each piece, so 998 bytes of text and the CR make the bound
    // of 999.
    for (const QByteArray &line : content.split('\n'))
        EXPECT_LE(line.size(), 999) << line.left(80).constData();
    // The sender ends an unfinished last line, so the expected text gets the same LF. An empty
    // body stays empty.
    QString sent = c.body;
    if (!sent.isEmpty() && !sent.endsWith(QLatin1Char('\n')))
        sent += QLatin1Char('\n');
    // The reader's text has the mail's CRLF line ends; the text's own CRs,
    // before an LF too, come back as they were.
    QString received = mails.first().text;
    // A text line ending in CR LF comes back as CR CR LF, its own CR followed by the mail's line
    // end. The replacement does not scan its own output again, so it takes just one CR away and
    // leaves CR LF, as sent.
    received.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(received, sent);
}

// Builds long lines from mixed text; the QString constructor used in the table repeats a single
// character only.
QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailBody,
    ::testing::Values(
        BodyCase{"LineOf998Bytes", QString(998, QLatin1Char('a')) + QStringLiteral("\nend"), "8bit"},
        BodyCase{"DottedLineOf997Bytes", QLatin1Char('.') + QString(996, QLatin1Char('a')), "8bit"},
        BodyCase{"LineOf999Bytes", QStringLiteral("head\n") + QString(999, QLatin1Char('a')), "quoted-printable"},
        BodyCase{"DottedLineOf998Bytes", QLatin1Char('.') + QString(997, QLatin1Char('a')),
                 "quoted-printable"},
        BodyCase{"PastedLogLine", QStringLiteral("2024-03-05 14:07:09 build: ")
                     + repeated(QStringLiteral("warning: unused x=1 \t"), 80) + QStringLiteral("\n.\n..\n"),
                 "quoted-printable"},
        BodyCase{"NonAsciiPastTheLimit", repeated(QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c "), 200),
                 "quoted-printable"},
        BodyCase{"TrailingBlanksLoneCrAndEquals",
                 QStringLiteral("tail  \nt\tab\t\nlone\rcr\n=3D stays=\n") + QString(1200, QLatin1Char('=')),
                 "quoted-printable"},
        BodyCase{"CrlfLineEnds", QStringLiteral("one\r\n") + QString(1500, QLatin1Char('b')) + QStringLiteral("\r\n"),
                 "quoted-printable"},
        BodyCase{"ShortLinesWithBareCrs", QStringLiteral("evil\r.\rmodule.exe\n\r\n.\r\nend\rx"),
                 "quoted-printable"},
        BodyCase{"ShortLineWithNul", QStringLiteral("before") + QChar(0) + QStringLiteral("after\n"),
                 "quoted-printable"},
        BodyCase{"ShortLinesWithCrlfGoEncoded", QStringLiteral("one\r\ntwo\r\n"), "quoted-printable"},
        BodyCase{"CrlfAroundALoneDot", QStringLiteral("evil\r\n.\r\nQUIT\r\nafter\n"),
                 "quoted-printable"}),
    [](const auto &info) { return std::string(info.param.name); });

// Each call holds an exchange of its own that ends with QUIT, so the server has to accept a second
// client and keep both mails.
TEST(MailClient, RealServerTakesTwoMailsInTurn)
{
    testsupport::SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sendError(smtp.port(), {QStringLiteral("to@d")}), "sent");
    EXPECT_EQ(smtp.receivedMails().size(), 2);
}

// A server that sends a byte now and then never trips the time-out of one
// wait; the deadline on the whole exchange ends it.
TEST(MailClient, TricklingServerFailsAtTheDeadline)
{
    LoopbackServer server(scriptedSmtp({.trickleMs = 300}));
    QElapsedTimer timer;
    timer.start();
    std::string message = "sent";
    try {
        // A byte every 300 ms is well within the 5 seconds of one wait. The deadline of 2000 ms
        // starts when its argument is built, after the timer, so the measured time cannot be
        // shorter than the deadline's own.
        sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("d"), QStringLiteral("s@d"),
                 {QStringLiteral("to@d")}, {}, {}, QStringLiteral("x"), QStringLiteral("body\n"),
                 server.port(), 5, clock2024, QDeadlineTimer(2000));
    } catch (const HException &e) {
        message = e.message();
    }
    // The server trickles on for minutes: only the deadline ends the read.
    EXPECT_EQ(message, "HSocketLink read time limit passed");
    EXPECT_GE(timer.elapsed(), 1900);
    server.finish();
}

// mailCrashReport does not let the exception out: it returns false and stores the message in
// failure. The text is the same as sendMail throws for this greeting in the fault table.
TEST(MailClient, CrashReportMailTellsWhyItFailed)
{
    LoopbackServer server(scriptedSmtp({.greeting = "554 no service here"}));
    QString failure;
    EXPECT_FALSE(mailCrashReport(QStringLiteral("report\n"), server.port(), QStringLiteral("127.0.0.1"),
                                 clock2024, &failure));
    EXPECT_EQ(failure, QStringLiteral("unexpected response: 554 no service here"));
    server.finish();
}
