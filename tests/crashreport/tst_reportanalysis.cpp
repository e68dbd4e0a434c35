// The report road end to end on real minidumps: the analysis of the dump
// against the installation's symbol archive as it reaches the report's Crash
// Info, Errors and Log sections, mailed to a real SMTP server (aiosmtpd).
#include "common/datalimit.h"
#include "crashreport/crashreporter.h"
#include "crashreport/mailclient.h"
#include "crashreport/minidumpanalysis.h"
#include "crashreport/reporttext.h"
#include "crashreport/symbolarchive.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"

#include "common/smtpserver.h"
#include "common/testsupport.h"
#include "installationfixture.h"
#include "loopbackserver.h"
#include "minidumptestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char reportanalysisCrashingFrame[] = " 0  test_app.exe!`anonymous namespace'::CrashFunction [test_app.cc : 58 + 0x3]\n";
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
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("Thread 0 (crashed)\n") + QLatin1String(reportanalysisCrashingFrame)));
    EXPECT_EQ(section(report, QStringLiteral("Errors")), QString());
    EXPECT_FALSE(report.contains(QStringLiteral("\nErrors\n------\n")));
    EXPECT_FALSE(section(report, QStringLiteral("Log")).contains(QStringLiteral("No symbol file at /test_app.pdb")));

    EXPECT_TRUE(receivedBody().contains(QLatin1String(reportanalysisCrashingFrame)));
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

enum class ArchiveState { Whole, BadMagic, Truncated, BadMember };

#define TEST_APP_MEMBER "test_app.pdb/5A9832E5287241C1838ED98914E9B7FF1/test_app.sym"

struct DamagedInputCase
{
    const char *name;
    qint64 dumpBytes;      // of minidump2.dmp kept; -1: all
    int damagedDumpByte;   // offset of a byte turned over; -1: none
    ArchiveState archive;
    const char *errorText; // a line that Errors holds
    bool stack;            // Crash Info holds the stack (unsymbolised for a damaged archive)
};

class ReportAnalysisDamagedInput : public ReportAnalysis,
                                   public ::testing::WithParamInterface<DamagedInputCase>
{
};

// Whatever is damaged, the report still goes out; the dump goes with it only
// when the report holds its stack, else it is kept and Errors says so.
TEST_P(ReportAnalysisDamagedInput, ErrorsStackAndWhetherTheDumpRemains)
{
    const DamagedInputCase &c = GetParam();
    installSymbolArchive();
    QFile archiveFile(symbolArchivePath());
    ASSERT_TRUE(archiveFile.open(QIODevice::ReadOnly));
    QByteArray archiveBytes = archiveFile.readAll();
    archiveFile.close();
    switch (c.archive) {
    case ArchiveState::Whole:
        break;
    case ArchiveState::BadMagic:
        archiveBytes[0] = 'X';
        break;
    case ArchiveState::Truncated:
        archiveBytes.truncate(archiveBytes.size() * 3 / 4);
        break;
    case ArchiveState::BadMember: {
        // A byte early in the compressed container, past its table of
        // contents: the member's text then refers back before its start,
        // which inflating refuses. (Later damage mostly inflates to garbage
        // that only the final checksum would catch.)
        const qsizetype streamStart = SymbolArchive::headerSize + qsizetype(quint8(archiveBytes[5]))
            + (qsizetype(quint8(archiveBytes[6])) << 8);
        archiveBytes[streamStart + 600] = char(archiveBytes[streamStart + 600] ^ 0xFF);
        break;
    }
    }
    InstallationFixture::writeFile(symbolArchivePath(), archiveBytes);

    QString dump = copyDump(QStringLiteral("damaged.dmp"), c.dumpBytes);
    if (c.damagedDumpByte >= 0) {
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes[c.damagedDumpByte] = char(bytes[c.damagedDumpByte] ^ 0xFF);
        file.seek(0);
        file.write(bytes);
    }
    const QByteArray unsymbolised = c.stack && c.archive != ArchiveState::Whole
        ? minidumptest::stackwalkOutput(dump, QTemporaryDir().path())
        : QByteArray();
    const QString report = sendCrashReport(QString(), dump, route());

    const QString crashInfo = section(report, QStringLiteral("Crash Info"));
    const QString errors = section(report, QStringLiteral("Errors"));
    EXPECT_TRUE(errors.contains(QLatin1String(c.errorText))) << qPrintable(errors);
    EXPECT_EQ(crashInfo.contains(QStringLiteral("Thread 0 (crashed)\n")), c.stack) << qPrintable(crashInfo);
    if (!unsymbolised.isEmpty())
        EXPECT_EQ(crashInfo.toUtf8(), "ID: damaged\n\n" + unsymbolised);
    if (!c.stack)
        EXPECT_EQ(crashInfo, QStringLiteral("ID: damaged\n\n"));
    const QString kept = QStringLiteral("Dump file '") + dump + QStringLiteral("' is kept: its analysis gave no stack\n");
    EXPECT_EQ(errors.endsWith(kept), !c.stack) << qPrintable(errors);
    EXPECT_EQ(m_smtp.receivedMails().size(), 1);
    EXPECT_EQ(QFileInfo::exists(dump), !c.stack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportAnalysisDamagedInput,
    ::testing::Values(
        DamagedInputCase{"TruncatedDump", 4096, -1, ArchiveState::Whole, "has no thread list", false},
        DamagedInputCase{"DumpCutInItsHeader", 2000, -1, ArchiveState::Whole, ": ERROR: Minidump", false},
        DamagedInputCase{"DumpVersionDamaged", -1, 4, ArchiveState::Whole, "Minidump version mismatch", false},
        DamagedInputCase{"GoodDumpWithoutDamage", -1, -1, ArchiveState::Whole, "", true},
        DamagedInputCase{"ArchiveOfBadMagic", -1, -1, ArchiveState::BadMagic,
                         "Report Generation Error: not a symbol file\n", true},
        DamagedInputCase{"TruncatedArchive", -1, -1, ArchiveState::Truncated,
                         "Report Generation Error: cannot read file " TEST_APP_MEMBER
                         " from archive: error reading stream\n",
                         true},
        DamagedInputCase{"ArchiveWithABadMember", -1, -1, ArchiveState::BadMember,
                         "Report Generation Error: cannot read file " TEST_APP_MEMBER
                         " from archive: error reading from compressed stream\n",
                         true}),
    [](const ::testing::TestParamInfo<DamagedInputCase> &info) { return std::string(info.param.name); });

struct ArchiveHeaderCase
{
    const char *name;
    QByteArray (*bytes)(const QByteArray &container);
    const char *message;
};

class ReportAnalysisArchiveHeader : public ReportAnalysis, public ::testing::WithParamInterface<ArchiveHeaderCase>
{
};

// An archive whose own header is wrong costs the symbols, not the stack: one
// "Report Generation Error: " line, the unsymbolised stack that Breakpad
// prints without symbols, the report mailed and the dump removed.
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
    const QByteArray unsymbolised = minidumptest::stackwalkOutput(dump, QTemporaryDir().path());
    const QString report = sendCrashReport(QString(), dump, route());

    EXPECT_EQ(section(report, QStringLiteral("Crash Info")).toUtf8(), "ID: minidump2\n\n" + unsymbolised);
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

QPushButton *buttonOf(QWidget *dialog, const char *text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == QLatin1String(text))
            return candidate;
    }
    return nullptr;
}

QPushButton *sendButton(QWidget *dialog)
{
    return buttonOf(dialog, "&Send Error Report");
}

// Answers the failure message as a user would, keeping what it said.
class FailureAnswer : public MessageBoxAnswerProvider
{
public:
    FailureAnswer() { ZorvanMessageBox::setAnswerProvider(this); }
    ~FailureAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        heading = box->headerLabel()->text();
        message = box->messageLabel()->text();
        details = box->details();
        ++count;
        box->button(0)->click();
    }
    QString heading;
    QString message;
    QString details;
    int count = 0;
};

// Clicks "&Send Error Report" and runs the event loop until the dialog has
// ended; during the send, probe runs every 100 ms.
void reportanalysisSendAndWait(CrashReporter &reporter, const std::function<void()> &probe = {})
{
    QEventLoop loop;
    QObject::connect(&reporter, &QDialog::finished, &loop, &QEventLoop::quit);
    // A guard only, past the road's own limits (the analysis's, then the
    // mail's), so that on a loaded machine the road ends every send first.
    const auto guard = std::chrono::milliseconds(AnalysisTimeLimitMs) + ReportMailDeadline
        + std::chrono::seconds(60);
    QTimer::singleShot(guard, &loop, &QEventLoop::quit);
    QTimer probing;
    if (probe) {
        QObject::connect(&probing, &QTimer::timeout, &reporter, probe);
        probing.start(100);
    }
    sendButton(&reporter)->click();
    if (reporter.isSending())
        loop.exec();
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
    ASSERT_NE(sendButton(&reporter), nullptr);
    reportanalysisSendAndWait(reporter);

    const QString body = receivedBody();
    EXPECT_TRUE(body.contains(QStringLiteral("\nProduct: "))) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral("\nDescription\n-----------\nStarted a build, then it crashed.\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("\nCrash Info\n----------\nID: minidump2\n\nOperating system: ")));
    EXPECT_TRUE(body.contains(QLatin1String(reportanalysisCrashingFrame)));
    // The archive holds test_app's symbols only: kernel32's are missing.
    EXPECT_TRUE(body.contains(QStringLiteral("\nLog\n---\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("No symbol file at /kernel32.pdb/")));
    EXPECT_FALSE(QFileInfo::exists(dump));
    EXPECT_EQ(reporter.result(), 0);
}

// A mail that does not go out leaves the dump where it is, and the user is
// told so. The server here refuses at once (a 554 greeting).
TEST_F(ReportAnalysis, DialogWhoseMailDoesNotGoOutKeepsTheDumpAndSaysSo)
{
    installSymbolArchive();
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    SmtpScript refusing;
    refusing.greeting = "554 no service here";
    LoopbackServer server(scriptedSmtp(refusing));
    CrashReporter reporter(dump);
    reporter.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), server.port()});
    reporter.show();
    FailureAnswer answer;
    reportanalysisSendAndWait(reporter);
    EXPECT_TRUE(QFileInfo::exists(dump));
    EXPECT_EQ(reporter.result(), 0);
    EXPECT_FALSE(reporter.isVisible());
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.message.contains(QStringLiteral("The mail server did not accept the report.")))
        << qPrintable(answer.message);
    EXPECT_EQ(answer.details, QStringLiteral("unexpected response: 554 no service here"));
    EXPECT_TRUE(answer.message.contains(dump)) << qPrintable(answer.message);
}

// A server that accepts and then says nothing: the window goes on taking
// events, shows that it is sending with "Send" off and "Don't Send" on (to
// call the send off), is not closed by Escape meanwhile, and ends with the
// failure message once the wait for the greeting runs out.
TEST_F(ReportAnalysis, DialogStaysAliveWhileASilentServerIsTried)
{
    const QString dump = copyDump(QStringLiteral("minidump2.dmp"));
    SmtpScript silent;
    silent.silent = true;
    LoopbackServer server(scriptedSmtp(silent));
    CrashReporter reporter(dump);
    reporter.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), server.port()});
    reporter.show();
    FailureAnswer answer;
    QPushButton *send = sendButton(&reporter);
    QPushButton *dontSend = buttonOf(&reporter, "&Don't Send");
    int probes = 0;
    bool onlyDontSendOn = true;
    bool toldSending = true;
    bool stayedOpen = true;
    reportanalysisSendAndWait(reporter, [&] {
        // Not while the failure message is up: the send is over then.
        if (!reporter.isSending() || QApplication::activeModalWidget())
            return;
        ++probes;
        onlyDontSendOn = onlyDontSendOn && !send->isEnabled() && dontSend->isEnabled();
        bool told = false;
        for (QLabel *label : reporter.findChildren<QLabel *>())
            told = told || (label->isVisible() && label->text().startsWith(QStringLiteral("Sending")));
        toldSending = toldSending && told;
        toldSending = toldSending && QGuiApplication::overrideCursor()
            && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QTest::keyClick(&reporter, Qt::Key_Escape);
        stayedOpen = stayedOpen && reporter.isVisible();
    });
    server.finish();
    // The wait for the greeting lasts ten seconds: the probe ran many times.
    EXPECT_GT(probes, 10);
    EXPECT_TRUE(onlyDontSendOn);
    EXPECT_TRUE(toldSending);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(answer.count, 1);
    // The server stays silent until the reporter closes: the reporter's own
    // wait ended it (its time-out or the mail's deadline).
    EXPECT_TRUE(answer.details.startsWith(QStringLiteral("HSocketLink read "))) << qPrintable(answer.details);
    EXPECT_TRUE(answer.message.contains(QStringLiteral("The mail server "))) << qPrintable(answer.message);
    EXPECT_TRUE(answer.message.contains(dump));
    EXPECT_FALSE(reporter.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// A long line in a report, each the way users have met it: a pasted log line
// as the description, a C++ symbol name from the symbols, a module name from
// the dump. The server refuses any line past 998 bytes; the report still
// arrives, a mail reader shows the long line whole, and the dump goes.
enum class LongLineSource { Description, SymbolName, ModuleName };

struct LongLineCase
{
    const char *name;
    LongLineSource source;
    int characters;
};

class ReportLongLine : public ReportAnalysis, public ::testing::WithParamInterface<LongLineCase>
{
};

QString repeatedTo(const QString &piece, int characters)
{
    QString text;
    while (text.size() < characters)
        text += piece;
    return text.left(characters);
}

// The dump with one module's name replaced: the name, UTF-16 as the dump
// stores names, goes at the file's end and the module points there.
QByteArray withModuleName(QByteArray dump, int module, const QString &name)
{
    const auto at = [&dump](qsizetype offset) { return qFromLittleEndian<quint32>(dump.constData() + offset); };
    constexpr quint32 moduleListStream = 4;
    constexpr qsizetype moduleSize = 108;
    constexpr qsizetype nameOffset = 20;
    for (quint32 stream = 0; stream < at(8); ++stream) {
        const qsizetype entry = qsizetype(at(12)) + 12 * stream;
        if (at(entry) != moduleListStream)
            continue;
        const qsizetype nameAt = qsizetype(at(entry + 8)) + 4 + moduleSize * module + nameOffset;
        QByteArray string(4, '\0');
        qToLittleEndian<quint32>(quint32(name.size() * 2), string.data());
        string.append(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
        string.append(2, '\0');
        qToLittleEndian<quint32>(quint32(dump.size()), dump.data() + nameAt);
        dump.append(string);
    }
    return dump;
}

// The second sample dump written to path, its third module named C:\name.
void writeDumpWithModuleName(const QString &path, const QString &name)
{
    QFile original(minidumptest::minidump2Path());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    InstallationFixture::writeFile(path, withModuleName(original.readAll(), 2, QStringLiteral("C:\\") + name));
}

TEST_P(ReportLongLine, ArrivesWholeThroughAServerThatHoldsToTheLineLimit)
{
    const LongLineCase &c = GetParam();
    QString description = QStringLiteral("It crashed during a build.");
    QString symbols = minidumptest::symbolsDir();
    QFile original(minidumptest::minidump2Path());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray dumpBytes = original.readAll();
    QString longText;
    switch (c.source) {
    case LongLineSource::Description:
        longText = QStringLiteral("2024-03-05 14:07:09.512 [build] ")
            + repeatedTo(QStringLiteral("arm-none-eabi-gcc -c -O2 -mcpu=cortex-m4 src/drivers/uart.c; "),
                         c.characters - 32);
        description = longText;
        break;
    case LongLineSource::SymbolName: {
        const QString oldName = QStringLiteral("`anonymous namespace'::CrashFunction");
        longText = QStringLiteral("board::Driver<") + repeatedTo(QStringLiteral("std::map<std::string, std::vector<int>>, "),
                                                                  c.characters - 30)
            + QStringLiteral(">::CrashFunction");
        symbols = m_installation.filePath(QStringLiteral("symbols"));
        const QString member = symbols + QLatin1Char('/') + minidumptest::testAppMember();
        QFile source(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        ASSERT_TRUE(text.contains(oldName.toUtf8()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(member).absolutePath()));
        InstallationFixture::writeFile(member, text.replace(oldName.toUtf8(), longText.toUtf8()));
        break;
    }
    case LongLineSource::ModuleName:
        longText = repeatedTo(QStringLiteral("vendor_board_support_"), c.characters - 13)
            + QStringLiteral("_kernel32.dll");
        dumpBytes = withModuleName(dumpBytes, 2, QStringLiteral("C:\\") + longText);
        break;
    }
    ASSERT_EQ(longText.size(), c.characters);
    minidumptest::packFolder(symbols, symbolArchivePath());
    const QString dump = m_installation.filePath(QStringLiteral("long.dmp"));
    InstallationFixture::writeFile(dump, dumpBytes);

    CrashReporter reporter(dump);
    reporter.setReportRoute(route());
    reporter.show();
    auto *edit = reporter.findChild<QPlainTextEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(description);
    FailureAnswer answer;
    reportanalysisSendAndWait(reporter);
    EXPECT_EQ(answer.count, 0) << qPrintable(answer.details);
    const QList<testsupport::ReceivedMail> mails = m_smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    QString text = mails.first().text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype longest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, line.toUtf8().size());
    EXPECT_GT(longest, 998);
    EXPECT_TRUE(text.contains(longText)) << qPrintable(text.left(3000));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCrash Info\n----------\nID: long\n"))) << qPrintable(text.left(3000));
    EXPECT_FALSE(QFileInfo::exists(dump));
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, ReportLongLine,
    ::testing::Values(LongLineCase{"PastedLogLineAsDescription", LongLineSource::Description, 1500},
                      LongLineCase{"CppSymbolName", LongLineSource::SymbolName, 1620},
                      LongLineCase{"ModuleName", LongLineSource::ModuleName, 900}),
    [](const ::testing::TestParamInfo<LongLineCase> &info) { return std::string(info.param.name); });

// The CRs on the wire that do not end a line.
qsizetype reportanalysisBareCrs(const QByteArray &content)
{
    qsizetype bare = 0;
    for (qsizetype at = content.indexOf('\r'); at >= 0; at = content.indexOf('\r', at + 1))
        bare += at + 1 < content.size() && content.at(at + 1) == '\n' ? 0 : 1;
    return bare;
}

// A module name in the dump with bare CRs, one of them around a lone dot:
// no CR reaches the wire except before an LF, where a server that ends a
// line at a bare CR would see the message end early; a mail reader still
// gets the name back byte for byte, and the dump goes.
TEST_F(ReportAnalysis, BareCrsFromTheDumpGoOutEncoded)
{
    installSymbolArchive();
    const QString name = QStringLiteral("evil\r.\rmodule.exe");
    const QString dump = m_installation.filePath(QStringLiteral("evil.dmp"));
    ASSERT_NO_FATAL_FAILURE(writeDumpWithModuleName(dump, name));

    CrashReporter reporter(dump);
    reporter.setReportRoute(route());
    reporter.show();
    FailureAnswer answer;
    reportanalysisSendAndWait(reporter);
    EXPECT_EQ(answer.count, 0) << qPrintable(answer.details);
    const QList<testsupport::ReceivedMail> mails = m_smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &content = mails.first().content;
    EXPECT_EQ(reportanalysisBareCrs(content), 0);
    EXPECT_TRUE(content.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(mails.first().text.contains(name)) << qPrintable(mails.first().text.left(3000));
    EXPECT_FALSE(QFileInfo::exists(dump));
}

// A module name in the dump with CR LF pairs around a lone dot and an SMTP
// command: those CRs are the name's, not line ends. The report goes out
// encoded, no CR reaches the wire but before an LF, and the text a mail
// reader gets is the report as built, byte for byte, its Crash Info as the
// analysis printed it.
TEST_F(ReportAnalysis, CrLfFromTheDumpComesBackByteForByte)
{
    installSymbolArchive();
    const QString name = QStringLiteral("evil\r\n.\r\nQUIT");
    const QString dump = m_installation.filePath(QStringLiteral("crlf.dmp"));
    ASSERT_NO_FATAL_FAILURE(writeDumpWithModuleName(dump, name));

    const QString report = sendCrashReport(QString(), dump, route());
    EXPECT_TRUE(section(report, QStringLiteral("Crash Info")).contains(name)) << qPrintable(report);
    const QList<testsupport::ReceivedMail> mails = m_smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &content = mails.first().content;
    EXPECT_EQ(reportanalysisBareCrs(content), 0);
    EXPECT_FALSE(content.contains("\r\nQUIT\r\n"));
    EXPECT_TRUE(content.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    // The reader's text has the mail's CRLF line ends; the name's own CRs
    // come back before them.
    QString received = mails.first().text;
    received.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_TRUE(report.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(received == report) << qPrintable(received.left(4000));
}

// A FIFO named like a dump: nothing may wait on it. The road refuses it
// without reading, says so, mails no stack and leaves it where it is.
TEST_F(ReportAnalysis, AFifoNamedAsADumpIsRefusedWithoutWaiting)
{
    installSymbolArchive();
    const QString fifo = m_installation.filePath(QStringLiteral("pipe.dmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A read would wait for a writer that never comes, until the analysis's
    // time limit ended it with another error than this one.
    const CrashReport report = assembleCrashReport(QString(), fifo);
    const QString errors = section(report.text, QStringLiteral("Errors"));
    EXPECT_TRUE(errors.contains(QStringLiteral("Report Generation Error: The dump '") + fifo
                                + QStringLiteral("' is not a regular file: it was not read\n")))
        << qPrintable(errors);
    EXPECT_FALSE(report.hasStack);
    EXPECT_FALSE(isMinidumpFile(fifo));
    EXPECT_FALSE(report.dumpDisposable());
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

#ifdef ZORVAN_CRASHTESTHOST
// How many of this process's children run its own program: forks, as the
// analysis's child is, not programs it started (the mail server).
int reportanalysisForkedChildren()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!entry.front().isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything but ends at
        // the last parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == parent
            && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == self)
            ++count;
    }
    return count;
}

// The whole analysis of the dump below takes several times this much
// processor time.
constexpr qint64 DontSendChildCpuBoundMs = 1000;

// "Don't Send" while a long analysis runs (a runaway recursion's dump with
// forty copies of its crashed thread, each with its 8 MiB stack to read):
// the analysis ends at once, the window closes without a message, nothing is
// mailed and the dump stays.
TEST_F(ReportAnalysis, DontSendDuringTheAnalysisEndsItAtOnce)
{
    ASSERT_TRUE(QFile::copy(minidumptest::crashTestHostArchive(), symbolArchivePath()));
    const QString recursion =
        minidumptest::makeRecursionDump(m_installation.filePath(QStringLiteral("dumps")), 8192);
    ASSERT_FALSE(recursion.isEmpty());
    const QString dump = m_installation.filePath(QStringLiteral("long.dmp"));
    ASSERT_TRUE(minidumptest::writeWithCrashedThreadCopies(recursion, dump, 40));
    CrashReporter reporter(dump);
    reporter.setReportRoute(route());
    reporter.show();
    FailureAnswer answer;
    QEventLoop loop;
    QObject::connect(&reporter, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    const qint64 cpuBefore = testsupport::childrenCpuMs();
    sendButton(&reporter)->click();
    // Inside the analysis, which takes seconds of work on this dump: its
    // child runs.
    ASSERT_TRUE(testsupport::waitUntil([] { return reportanalysisForkedChildren() > 0; }, 300000));
    ASSERT_TRUE(reporter.isSending());
    buttonOf(&reporter, "&Don't Send")->click();
    if (reporter.isVisible())
        loop.exec();
    EXPECT_FALSE(reporter.isVisible());
    // The analysis's child is reaped once the window has closed: the work it
    // did is a fraction of the whole analysis's, however busy the machine.
    EXPECT_LT(testsupport::childrenCpuMs() - cpuBefore, DontSendChildCpuBoundMs);
    EXPECT_EQ(answer.count, 0);
    EXPECT_TRUE(m_smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// A forged dump of 4,092 threads (Breakpad reads at most 4,096) that all
// name one 8 MiB stack, which Breakpad copies for each thread: 32 GiB, past
// any machine. The analysis ends at its memory limit, the report says so and
// goes out, and the dump stays. The limit here is the reporter's own data
// limit, which the analysis keeps to as it does under "ulimit -d": 64 MiB
// more than the reporter holds, reached within eight stack copies, so that a
// machine busy with other tests neither pages nor waits long for it.
TEST_F(ReportAnalysis, ADumpThatWouldFillTheMachineEndsItsAnalysisAtTheMemoryLimit)
{
    ASSERT_TRUE(QFile::copy(minidumptest::crashTestHostArchive(), symbolArchivePath()));
    const QString recursion =
        minidumptest::makeRecursionDump(m_installation.filePath(QStringLiteral("dumps")), 8192);
    ASSERT_FALSE(recursion.isEmpty());
    const QString dump = m_installation.filePath(QStringLiteral("shared.dmp"));
    ASSERT_TRUE(minidumptest::writeWithCrashedThreadCopies(recursion, dump, 4090));
    ASSERT_LT(QFileInfo(dump).size(), 10 * 1024 * 1024);
    CrashReporter reporter(dump);
    reporter.setReportRoute(route());
    reporter.show();
    FailureAnswer answer;
    {
        testsupport::DataLimit limit(qint64(64) * 1024 * 1024);
        ASSERT_TRUE(limit.isSet());
        reportanalysisSendAndWait(reporter);
    }
    EXPECT_EQ(answer.count, 0) << qPrintable(answer.details);
    const QString body = receivedBody();
    const QString errors = section(body, QStringLiteral("Errors"));
    EXPECT_TRUE(errors.contains(QStringLiteral(
        "Report Generation Error: The dump analysis failed: it ran out of memory (its limit is ")))
        << qPrintable(errors);
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// A runaway recursion that used up a thread's 2 MiB stack (65,000 frames, a
// report of 20 MB unbounded): the report holds the bounded stack with the
// count of the frames left out, fits a usual mail size limit (10 MiB) and
// goes out; the dump goes, as the report holds its stack.
TEST_F(ReportAnalysis, RunawayRecursionMailsABoundedStackWithinAUsualMailLimit)
{
    ASSERT_TRUE(QFile::copy(minidumptest::crashTestHostArchive(), symbolArchivePath()));
    const QString dump = minidumptest::makeRecursionDump(m_installation.filePath(QStringLiteral("dumps")), 2048);
    ASSERT_FALSE(dump.isEmpty());
    const QString report = sendCrashReport(QString(), dump, route());

    const QString crashInfo = section(report, QStringLiteral("Crash Info"));
    EXPECT_TRUE(minidumptest::holdsRecursionFrame(crashInfo, 999)) << qPrintable(report.left(4000));
    EXPECT_TRUE(crashInfo.contains(QStringLiteral(" more frames left out>\n")));
    EXPECT_FALSE(section(report, QStringLiteral("Errors")).contains(QStringLiteral("failed")))
        << qPrintable(section(report, QStringLiteral("Errors")));
    const QList<testsupport::ReceivedMail> mails = m_smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_LT(mails.first().content.size(), 10 * 1024 * 1024);
    EXPECT_TRUE(mails.first().content.contains(" more frames left out>"));
    EXPECT_FALSE(QFileInfo::exists(dump));
}
#endif

} // namespace
