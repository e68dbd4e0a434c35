#include "crashreport/reporttext.h"
#include "foundation/directories.h"
#include "foundation/productidentity.h"
#include "foundation/systeminformation.h"

#include "common/smtpserver.h"
#include "fixedclock.h"
#include "installationfixture.h"
#include "minidumptestdata.h"
#include "loopbackserver.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Berlin is one hour ahead of UTC in early March, before summer time starts, so 14:07:09 UTC must
// show as 15:07:09 local time.
const FixedClock berlinClock(march5th2024(), QTimeZone("Europe/Berlin"));

// Splitting text that ends in a newline gives one empty string too many: "a\nb\n" becomes "a",
// "b", "". Dropping just that one makes the list size equal the line count, while a real blank
// line at the end would still be seen.
QStringList lines(const QString &text)
{
    QStringList result = text.split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// The report as the server stores it: CRLF line ends, the header lines first.
QByteArray asMailBody(const QString &report)
{
    return report.toUtf8().replace("\n", "\r\n");
}

} // namespace

TEST(CrashReportHeader, LinesInOrderUnderAFixedClockZoneAndLocale)
{
    InstallationFixture installation;
    LocaleOverride locale(QLocale(QStringLiteral("de_DE")));
    const QString header = crashReportHeader(berlinClock);
    // Checked separately because lines() gives the same list with or without the final newline.
    ASSERT_TRUE(header.endsWith(QLatin1Char('\n')));
    const QStringList expected = {
        QStringLiteral("Product: ") + QString(productTitle()),
        QStringLiteral("Version: ") + QString(versionText()),
        QStringLiteral("Build: ") + QString(buildId()) + QLatin1Char('.') + QString(buildNumber()),
#if defined(__x86_64__)
        QStringLiteral("Variant: Linux x64 ") + QString(targetFamilyName()),
#elif defined(__aarch64__)
        QStringLiteral("Variant: Linux arm64 ") + QString(targetFamilyName()),
#endif
        QStringLiteral("Operating System: ") + windowsVersionName() + QLatin1Char(' ')
            + processorArchitectureName(),
        QStringLiteral("Time: 2024-03-05 14:07:09 UTC"),
        QStringLiteral("Local Time: 2024-03-05 15:07:09"),
        QStringLiteral("Locale: de_DE"),
        QStringLiteral("Root Directory: ") + installation.root(),
        QStringLiteral("User Home Directory: ") + userProfileDirectory(),
        QStringLiteral("User Data Directory: ") + localAppDataDirectory(),
    };
    // Without the marker file the header ends with the user data line.
    EXPECT_EQ(lines(header), expected);
    EXPECT_EQ(QString(productTitle()), QStringLiteral("Morvec Halvorin for ARM"));
}

// Tokyo is nine hours ahead, so 20:00 on 31 December is 05:00 on 1 January: day, month and year
// all have to roll over in the local line while the UTC line stays put.
TEST(CrashReportHeader, LocalTimeFollowsTheZoneAcrossMidnight)
{
    InstallationFixture installation;
    const FixedClock tokyo(QDateTime(QDate(2024, 12, 31), QTime(20, 0, 0), Qt::UTC),
                           QTimeZone("Asia/Tokyo"));
    const QStringList header = lines(crashReportHeader(tokyo));
    EXPECT_TRUE(header.contains(QStringLiteral("Time: 2024-12-31 20:00:00 UTC")));
    EXPECT_TRUE(header.contains(QStringLiteral("Local Time: 2025-01-01 05:00:00")));
}

// One row of the age table. The name becomes the suffix of the generated test's name, so it must
// be unique and hold just letters, digits or underscores.
struct AgeCase
{
    const char *name;
    // A negative value puts the marker's time after the clock's instant.
    qint64 secondsBefore; // the marker's age at the clock's instant
    const char *text;
};

class InstallationAge : public ::testing::TestWithParam<AgeCase> {};

TEST_P(InstallationAge, MarkerTimeGivesTheLastTwoLines)
{
    const auto &c = GetParam();
    InstallationFixture installation;
    const QDateTime modified = march5th2024().addSecs(-c.secondsBefore);
    installation.writeMarker(modified);
    const QStringList header = lines(crashReportHeader(berlinClock));
    // The header has 11 lines without a marker, and the marker adds two, at indexes 11 and 12. The
    // assertion stops the test before at() could run past the end of a shorter list.
    ASSERT_EQ(header.size(), 13);
    EXPECT_EQ(header.at(11), QStringLiteral("Installation Time: ")
                                 + modified.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                 + QStringLiteral(" UTC"));
    EXPECT_EQ(header.at(12), QStringLiteral("Time Since Installation: ") + QLatin1String(c.text));
}

// The rows sit on both sides of each change of unit: seconds below 120, minutes below 7200, hours
// below 48 hours, then days. Division rounds down, so 7199 seconds is 119 minutes, and 55 days
// plus an hour is still 55 days. A marker from the future stays in seconds with its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallationAge,
    ::testing::Values(AgeCase{"s119", 119, "119 seconds"}, AgeCase{"s120", 120, "2 minutes"},
                      AgeCase{"s7199", 7199, "119 minutes"}, AgeCase{"s7200", 7200, "2 hours"},
                      AgeCase{"h47m59", 47 * 3600 + 59 * 60, "47 hours"},
                      AgeCase{"h48", 48 * 3600, "2 days"}, AgeCase{"d55", 55 * 86400 + 3600, "55 days"},
                      AgeCase{"zero", 0, "0 seconds"}, AgeCase{"future", -300, "-300 seconds"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CrashReportHeader, MarkerThatIsAFolderCountsAsAnEntry)
{
    InstallationFixture installation;
    // A directory takes the marker's place; 13 lines show that the lookup asks whether the path
    // exists, not whether it is a regular file.
    QDir().mkpath(installation.binPath(QStringLiteral("IConf.xml")));
    EXPECT_EQ(lines(crashReportHeader(berlinClock)).size(), 13);
}

// There is no singular form, and a negative age is never converted to a larger unit, whatever its
// size. 172799 is one second short of 48 hours, so it still counts as 47 hours.
TEST(ReportText, AgeTextUnitsAndPlurals)
{
    EXPECT_EQ(installationAgeText(1), QStringLiteral("1 seconds"));
    EXPECT_EQ(installationAgeText(-7200), QStringLiteral("-7200 seconds"));
    EXPECT_EQ(installationAgeText(172799), QStringLiteral("47 hours"));
}

// The section opens with a blank line and adds nothing after the body, so the body must bring its
// own line end. An empty body still leaves the title and its row.
TEST(ReportText, SectionHasAHyphenRowAsLongAsItsTitle)
{
    EXPECT_EQ(reportSection(QStringLiteral("Crash Info"), QStringLiteral("x\n")),
              QStringLiteral("\nCrash Info\n----------\nx\n"));
    EXPECT_EQ(reportSection(QStringLiteral("Log"), QString()), QStringLiteral("\nLog\n---\n"));
}

// The content decides, not the file name: all four bytes "MDMP" must be there. The text file
// shares the first three, and the short one ends after them. A missing path and a folder give
// false as well.
TEST(ReportText, MinidumpIsToldByItsSignature)
{
    InstallationFixture installation;
    const QString dump = installation.filePath(QStringLiteral("a.dmp"));
    const QString text = installation.filePath(QStringLiteral("notes.txt"));
    const QString shortFile = installation.filePath(QStringLiteral("short.dmp"));
    InstallationFixture::writeFile(dump, QByteArray("MDMP\x93\xa7", 6));
    InstallationFixture::writeFile(text, "MDM is not enough");
    InstallationFixture::writeFile(shortFile, "MDM");
    EXPECT_TRUE(isMinidumpFile(dump));
    EXPECT_FALSE(isMinidumpFile(text));
    EXPECT_FALSE(isMinidumpFile(shortFile));
    EXPECT_FALSE(isMinidumpFile(installation.filePath(QStringLiteral("missing.dmp"))));
    EXPECT_FALSE(isMinidumpFile(installation.root()));
}

// Gives each test its own installation and mail server. A failed assertion in SetUp keeps the test
// body from running, so route() is called with a server that has started and has a port.
class ReportRoad : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString(); }
    ReportRoute route() const { return ReportRoute{QStringLiteral("127.0.0.1"), smtp.port()}; }

    InstallationFixture installation;
    testsupport::SmtpServer smtp;
};

TEST_F(ReportRoad, MissingDumpGivesHeaderAndErrorsOnly)
{
    const QString dump = installation.filePath(QStringLiteral("gone.dmp"));
    const QString report = sendCrashReport(QString(), dump, route(), berlinClock);
    EXPECT_EQ(report, crashReportHeader(berlinClock) + QStringLiteral("\nErrors\n------\nDump file '")
                          + dump + QStringLiteral("' does not exist\n"));
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    // The blank line ends the mail's headers, so this match shows that the body is the returned
    // report with nothing before or after it.
    EXPECT_TRUE(mails.first().content.endsWith("\r\n\r\n" + asMailBody(report)));
    EXPECT_TRUE(mails.first().content.contains("Subject: Morvec Halvorin for ARM "));
    EXPECT_TRUE(mails.first().content.contains(" Crash Report\r\n"));
}

TEST_F(ReportRoad, DescriptionSectionOnlyWhenTheBoxHoldsSomething)
{
    const QString dump = installation.filePath(QStringLiteral("gone.dmp"));
    const QString header = crashReportHeader(berlinClock);
    const QString errors = QStringLiteral("\nErrors\n------\nDump file '") + dump
        + QStringLiteral("' does not exist\n");

    EXPECT_EQ(sendCrashReport(QString(), dump, route(), berlinClock), header + errors);
    // A lone newline counts as content, since the text is not trimmed. The section adds a line end
    // of its own, which makes two after the hyphen row, and the third newline opens the Errors
    // section.
    EXPECT_EQ(sendCrashReport(QStringLiteral("\n"), dump, route(), berlinClock),
              header + QStringLiteral("\nDescription\n-----------\n\n\n") + errors);
    // In SMTP a line with a single dot ends the message, so the sender has to double that dot and
    // the receiver has to undo it.
    EXPECT_EQ(sendCrashReport(QStringLiteral("Opened the project.\n.\nBuilt."), dump, route(),
                              berlinClock),
              header + QStringLiteral("\nDescription\n-----------\nOpened the project.\n.\nBuilt.\n")
                  + errors);
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 3);
    // The lone "." of the description survives the trip.
    EXPECT_TRUE(mails.at(2).content.contains("\r\nOpened the project.\r\n.\r\nBuilt.\r\n"));
}

TEST_F(ReportRoad, NothingIsDeletedWhenTheMailFails)
{
    const QString dump = installation.filePath(QStringLiteral("crash.dmp"));
    InstallationFixture::writeFile(dump, "MDMP not really a dump");
    // A 554 greeting turns the client away before any message is handed over. This test uses its
    // own route to that server, yet the report text must still come back complete with its Crash
    // Info section.
    LoopbackServer refusing(scriptedSmtp({.greeting = "554 not today"}));
    const QString report = sendCrashReport(QString(), dump,
                                           ReportRoute{QStringLiteral("127.0.0.1"), refusing.port()},
                                           berlinClock);
    refusing.finish();
    EXPECT_TRUE(QFileInfo::exists(dump));
    EXPECT_TRUE(report.contains(QStringLiteral("\nCrash Info\n----------\nID: crash\n\n")));
}

TEST_F(ReportRoad, SentMinidumpIsDeletedEvenWhenReadOnly)
{
    // The ID is the file name up to its first dot, so "0a1b2c3d.x.dmp" gives "0a1b2c3d".
    const QString dump = installation.filePath(QStringLiteral("0a1b2c3d.x.dmp"));
    // A real minidump is needed here, because a dump whose analysis gives no stack is kept.
    ASSERT_TRUE(QFile::copy(minidumptest::minidump2Path(), dump));
    QFile::setPermissions(dump, QFileDevice::ReadOwner);
    const QString report = sendCrashReport(QString(), dump, route(), berlinClock);
    EXPECT_FALSE(QFileInfo::exists(dump));
    EXPECT_TRUE(report.contains(QStringLiteral("\nCrash Info\n----------\nID: 0a1b2c3d\n\n")));
    // No symbol archive in this installation: said in Errors, analysis still run.
    EXPECT_TRUE(report.contains(QStringLiteral("\nErrors\n------\n") + installation.root()
                                + QStringLiteral("/bin/symbols.sym not found\n")));
    EXPECT_EQ(smtp.receivedMails().size(), 1);
}

// Mailing alone is not enough for deletion: without the minidump signature the file stays, so a
// path given by mistake does not cost the user a document.
TEST_F(ReportRoad, SentFileThatIsNoMinidumpIsKept)
{
    const QString notes = installation.filePath(QStringLiteral("notes.txt"));
    InstallationFixture::writeFile(notes, "my precious notes\n");
    const QString report = sendCrashReport(QString(), notes, route(), berlinClock);
    EXPECT_EQ(smtp.receivedMails().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(report.contains(QStringLiteral("ID: notes\n\n")));
}

TEST_F(ReportRoad, ForeignSymbolArchiveIsAReportGenerationError)
{
    const QString dump = installation.filePath(QStringLiteral("crash.dmp"));
    InstallationFixture::writeFile(dump, "MDMP not really a dump");
    InstallationFixture::writeFile(installation.binPath(QStringLiteral("symbols.sym")),
                                   "PK this is not a symbol archive at all");
    const QString report = sendCrashReport(QString(), dump, route(), berlinClock);
    // The three newlines after the ID are its line end, a blank line and the opening of the Errors
    // section, so this match also proves that no stack text stands between them.
    EXPECT_TRUE(report.contains(QStringLiteral("\nCrash Info\n----------\nID: crash\n\n\nErrors\n")))
        << report.toStdString();
    // Matching from the section title pins this message as the first entry under Errors; the note
    // about the kept dump is checked without regard to its place.
    EXPECT_TRUE(report.contains(QStringLiteral("\nErrors\n------\nReport Generation Error: not a symbol file\n")))
        << report.toStdString();
    // Mailed, and a minidump by its signature, but its analysis gave no
    // stack: the dump is the only evidence and stays.
    EXPECT_TRUE(QFileInfo::exists(dump));
    EXPECT_TRUE(report.contains(QStringLiteral("Dump file '") + dump
                                + QStringLiteral("' is kept: its analysis gave no stack\n")))
        << report.toStdString();
}
