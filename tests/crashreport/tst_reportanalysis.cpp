// The report road end to end on real minidumps: the analysis of the dump
// against the installation's symbol archive as it reaches the report's Crash
// Info, Errors and Log sections, mailed to a real SMTP server (aiosmtpd).
#include "crashreport/crashreporter.h"
#include "crashreport/reporttext.h"
#include "crashreport/symbolarchive.h"

#include "common/smtpserver.h"
#include "installationfixture.h"
#include "loopbackserver.h"
#include "minidumptestdata.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const char crashingFrame[] = " 0  test_app.exe!`anonymous namespace'::CrashFunction [test_app.cc : 58 + 0x3]\n";
const char missingSymbolFile[] =
    "INFO: No symbol file at /test_app.pdb/5A9832E5287241C1838ED98914E9B7FF1/test_app.sym\n";

// The text of one section of a report: what follows its title and hyphen
// row, up to the next section's leading line feed and title.
QString section(const QString &report, const QString &title)
{
    const QString head = QLatin1Char('\n') + title + QLatin1Char('\n') + QString(title.size(), QLatin1Char('-'))
        + QLatin1Char('\n');
    const qsizetype start = report.indexOf(head);
    if (start < 0)
        return {};
    const qsizetype from = start + head.size();
    qsizetype end = report.size();
    for (const char *next : {"Description", "Crash Info", "Errors", "Log"}) {
        const QString nextHead = QLatin1Char('\n') + QLatin1String(next) + QLatin1Char('\n')
            + QString(qsizetype(strlen(next)), QLatin1Char('-')) + QLatin1Char('\n');
        const qsizetype at = report.indexOf(nextHead, from);
        if (at >= 0 && at < end)
            end = at;
    }
    return report.mid(from, end - from);
}

class ReportAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_smtp.start()) << m_smtp.errorString().toStdString();
        ASSERT_TRUE(QFile::exists(minidumptest::minidump2Path()));
    }

    // A copy of a shared dump in the installation's temporary folder (the
    // road deletes it after a successful mail).
    QString copyDump(const QString &name, qint64 keptBytes = -1)
    {
        const QString path = m_installation.filePath(name);
        QFile source(minidumptest::minidump2Path());
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = keptBytes < 0 ? source.readAll() : source.read(keptBytes);
        InstallationFixture::writeFile(path, bytes);
        return path;
    }
    QString symbolArchivePath() const { return m_installation.binPath(QStringLiteral("symbols.sym")); }
    void installSymbolArchive() { minidumptest::packFolder(minidumptest::symbolsDir(), symbolArchivePath()); }
    ReportRoute route() const { return ReportRoute{QStringLiteral("127.0.0.1"), m_smtp.port()}; }

    // The one mail the server received, its line ends made LF.
    QString receivedBody()
    {
        const QList<testsupport::ReceivedMail> mails = m_smtp.receivedMails();
        EXPECT_EQ(mails.size(), 1);
        if (mails.isEmpty())
            return {};
        QString content = QString::fromUtf8(mails.first().content);
        content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return content;
    }

    InstallationFixture m_installation;
    testsupport::SmtpServer m_smtp;
};

TEST_F(ReportAnalysis, SymbolisedCrashInfoFromTheInstallationsArchive)
{
    installSymbolArchive();
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    const QString report = sendCrashReport(QString(), dump, route());

    const QString crashInfo = section(report, QStringLiteral("Crash Info"));
    EXPECT_TRUE(crashInfo.startsWith(QStringLiteral("ID: minidump2\n\nOperating system: Windows NT\n")))
        << qPrintable(report);
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("Thread 0 (crashed)\n") + QLatin1String(crashingFrame)));
    EXPECT_EQ(section(report, QStringLiteral("Errors")), QString());
    EXPECT_FALSE(report.contains(QStringLiteral("\nErrors\n------\n")));
    EXPECT_FALSE(section(report, QStringLiteral("Log")).contains(QStringLiteral("No symbol file at /test_app.pdb")));

    EXPECT_TRUE(receivedBody().contains(QLatin1String(crashingFrame)));
    EXPECT_FALSE(QFileInfo::exists(dump));
}

TEST_F(ReportAnalysis, WithoutTheArchiveFramesLackNamesAndTheMissingFilesAreListed)
{
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    const QString report = sendCrashReport(QString(), dump, route());

    const QString crashInfo = section(report, QStringLiteral("Crash Info"));
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("Thread 0 (crashed)\n 0  test_app.exe + 0x429e\n")))
        << qPrintable(report);
    EXPECT_FALSE(crashInfo.contains(QStringLiteral("CrashFunction")));
    EXPECT_TRUE(section(report, QStringLiteral("Errors"))
                    .startsWith(m_installation.root() + QStringLiteral("/bin/symbols.sym not found\n")));
    EXPECT_TRUE(section(report, QStringLiteral("Log")).contains(QLatin1String(missingSymbolFile)));
}

TEST_F(ReportAnalysis, TruncatedDumpGivesOnlyTheIdLineAndBreakpadsReasons)
{
    installSymbolArchive();
    const QString dump = copyDump(QStringLiteral("cut.dmp"), 2000);
    const QString report = sendCrashReport(QString(), dump, route());

    EXPECT_EQ(section(report, QStringLiteral("Crash Info")), QStringLiteral("ID: cut\n\n")) << qPrintable(report);
    const QString errors = section(report, QStringLiteral("Errors"));
    EXPECT_TRUE(errors.contains(QStringLiteral(": ERROR: Minidump"))) << qPrintable(errors);
    EXPECT_FALSE(errors.contains(QStringLiteral("Report Generation Error")));
}

struct ArchiveHeaderCase
{
    const char *name;
    QByteArray (*bytes)(const QByteArray &container);
    const char *message;
};

class ReportAnalysisArchiveHeader : public ReportAnalysis, public ::testing::WithParamInterface<ArchiveHeaderCase>
{
};

// An archive whose own header is wrong stops the analysis before it starts:
// one "Report Generation Error: " line, and the report still goes out.
TEST_P(ReportAnalysisArchiveHeader, GivesOneReportGenerationErrorLine)
{
    const QString plainPath = m_installation.filePath(QStringLiteral("plain.pak"));
    {
        PackageArchive plain;
        plain.addFile(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember(),
                      minidumptest::testAppMember());
        plain.write(plainPath, 1);
    }
    QFile plainFile(plainPath);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    InstallationFixture::writeFile(symbolArchivePath(), GetParam().bytes(plainFile.readAll()));
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    const QString report = sendCrashReport(QString(), dump, route());

    EXPECT_EQ(section(report, QStringLiteral("Crash Info")), QStringLiteral("ID: minidump2\n\n"));
    EXPECT_EQ(section(report, QStringLiteral("Errors")),
              QStringLiteral("Report Generation Error: ") + QLatin1String(GetParam().message) + QLatin1Char('\n'));
    EXPECT_EQ(m_smtp.receivedMails().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dump));
}

QByteArray symbolHeader(quint8 version, quint32 length)
{
    QByteArray bytes("SyM\0", 4);
    bytes += char(version);
    for (int i = 0; i < 4; ++i)
        bytes += char((length >> (8 * i)) & 0xFF);
    bytes += QByteArray(4, '\0');
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportAnalysisArchiveHeader,
    ::testing::Values(
        ArchiveHeaderCase{"EmptyFile", [](const QByteArray &) { return QByteArray(); },
                          "cannot read user header header"},
        ArchiveHeaderCase{"PlainContainer", [](const QByteArray &c) { return c; }, "not a symbol file"},
        ArchiveHeaderCase{"VersionTwo", [](const QByteArray &c) { return symbolHeader(2, 0) + c; },
                          "invalid symbol file version"},
        ArchiveHeaderCase{"ShortDescription", [](const QByteArray &) { return symbolHeader(1, 100) + "OS: "; },
                          "cannot read build version string"}),
    [](const ::testing::TestParamInfo<ArchiveHeaderCase> &info) { return std::string(info.param.name); });

QPushButton *sendButton(QWidget *dialog)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == QLatin1String("&Send Error Report"))
            return candidate;
    }
    return nullptr;
}

// The whole road as a user takes it: the dialog offscreen, a description,
// a click; the mail reaches the server with every section and the read-only
// dump is gone.
TEST_F(ReportAnalysis, DialogSendsTheWholeReportAndRemovesTheReadOnlyDump)
{
    installSymbolArchive();
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    ASSERT_TRUE(QFile::setPermissions(dump, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    CrashReporter reporter(dump);
    reporter.setReportRoute(route());
    reporter.show();
    auto *description = reporter.findChild<QPlainTextEdit *>();
    ASSERT_NE(description, nullptr);
    description->setPlainText(QStringLiteral("Started a build, then it crashed."));
    QPushButton *send = sendButton(&reporter);
    ASSERT_NE(send, nullptr);
    send->click();

    const QString body = receivedBody();
    EXPECT_TRUE(body.contains(QStringLiteral("\nProduct: "))) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral("\nDescription\n-----------\nStarted a build, then it crashed.\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("\nCrash Info\n----------\nID: minidump2\n\nOperating system: ")));
    EXPECT_TRUE(body.contains(QLatin1String(crashingFrame)));
    // The archive holds test_app's symbols only: kernel32's are missing.
    EXPECT_TRUE(body.contains(QStringLiteral("\nLog\n---\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("No symbol file at /kernel32.pdb/")));
    EXPECT_FALSE(QFileInfo::exists(dump));
    EXPECT_EQ(reporter.result(), 0);
}

// A mail that does not go out leaves the dump where it is. The server here
// refuses at once (a 554 greeting); nothing listening at all would fail the
// same way, only after the mail road's ten-second connection limit.
TEST_F(ReportAnalysis, DialogWhoseMailDoesNotGoOutKeepsTheDump)
{
    installSymbolArchive();
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    SmtpScript refusing;
    refusing.greeting = "554 no service here";
    LoopbackServer server(scriptedSmtp(refusing));
    CrashReporter reporter(dump);
    reporter.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), server.port()});
    reporter.show();
    QPushButton *send = sendButton(&reporter);
    ASSERT_NE(send, nullptr);
    send->click();
    EXPECT_TRUE(QFileInfo::exists(dump));
    EXPECT_EQ(reporter.result(), 0);
}


} // namespace
