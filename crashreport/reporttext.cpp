/*
 * Builds the text of a crash report, mails it and then deletes the dump if its content is already
 * in the report. The text starts with header lines taken from one clock reading; the sections
 * after it come from analysing an existing dump against the installed symbol file. A failure to
 * open that file or to analyse the dump becomes a line in the Errors section, and the report is
 * still completed. The assembled report carries the dump's path and two flags to the mailing step,
 * which must run second because it decides from them whether the file may go.
 */
#include "crashreport/reporttext.h"

#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"
#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/producttexts.h"
#include "foundation/systeminformation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts no time zone: the caller passes the time already in the zone that its line names.
QString timestampText(const QDateTime &dateTime)
{
    // The C locale keeps the digits plain whatever the user's locale is.
    return QLocale::c().toString(dateTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

QString installationAgeText(qint64 seconds)
{
    // Each limit is at least twice the next unit, so the division never yields a lone 1 of a
    // larger unit: 7199 seconds give "119 minutes", 7200 give 120 minutes and so "2 hours".
    // Remainders are dropped. A negative age, from a marker file dated after the clock's time,
    // stays in this first branch and is printed as negative seconds.
    if (seconds < 120)
        return QString::number(seconds) + QStringLiteral(" seconds");
    const qint64 minutes = seconds / 60;
    if (minutes < 120)
        return QString::number(minutes) + QStringLiteral(" minutes");
    const qint64 hours = minutes / 60;
    if (hours < 48)
        return QString::number(hours) + QStringLiteral(" hours");
    return QString::number(hours / 24) + QStringLiteral(" days");
}

QString crashReportHeader(const Clock &clock)
{
    // One instant for the time lines and the installation age alike.
    const QDateTime nowUtc = clock.currentDateTimeUtc().toUTC();
    // The zone comes from the clock too, so a substituted clock determines both time lines
    // completely.
    const QDateTime nowLocal = nowUtc.toTimeZone(clock.localTimeZone());
    const QString root = QString(installationDirectory());

    QString header;
    header += QStringLiteral("Product: ") + QString(productTitle()) + QLatin1Char('\n');
    header += QStringLiteral("Version: ") + QString(versionText()) + QLatin1Char('\n');
    header += QStringLiteral("Build: ") + QString(buildId()) + QLatin1Char('.')
        + QString(buildNumber()) + QLatin1Char('\n');
    header += QStringLiteral("Variant: ") + buildPlatformText() + QLatin1Char(' ')
        + QString(targetFamilyName()) + QLatin1Char('\n');
    header += QStringLiteral("Operating System: ") + windowsVersionName() + QLatin1Char(' ')
        + processorArchitectureName() + QLatin1Char('\n');
    header += QStringLiteral("Time: ") + timestampText(nowUtc) + QStringLiteral(" UTC\n");
    header += QStringLiteral("Local Time: ") + timestampText(nowLocal) + QLatin1Char('\n');
    // QLocale() is the system locale unless the program sets a default, which
    // this one never does.
    header += QStringLiteral("Locale: ") + QLocale().name() + QLatin1Char('\n');
    header += QStringLiteral("Root Directory: ") + QDir::toNativeSeparators(root) + QLatin1Char('\n');
    header += QStringLiteral("User Home Directory: ")
        + QDir::toNativeSeparators(QString(userProfileDirectory())) + QLatin1Char('\n');
    header += QStringLiteral("User Data Directory: ")
        + QDir::toNativeSeparators(QString(localAppDataDirectory())) + QLatin1Char('\n');

    // Only the marker's time says anything; its content is never read.
    const QFileInfo marker(root + QStringLiteral("/bin/IConf.xml"));
    // Without the marker both installation lines are left out, and the header simply ends with the
    // directories.
    if (marker.exists()) {
        const QDateTime installed = marker.lastModified().toUTC();
        header += QStringLiteral("Installation Time: ") + timestampText(installed)
            + QStringLiteral(" UTC\n");
        header += QStringLiteral("Time Since Installation: ")
            + installationAgeText(installed.secsTo(nowUtc)) + QLatin1Char('\n');
    }
    return header;
}

QString reportSection(const QString &title, const QString &text)
{
    // The leading line feed leaves a blank line before the title when the text so far ended its
    // own line, as the header does. The title "Log" gives a row of three hyphens. The text is
    // added unchanged, so a caller that wants it to end in a line feed must supply that.
    return QLatin1Char('\n') + title + QLatin1Char('\n') + QString(title.size(), QLatin1Char('-'))
        + QLatin1Char('\n') + text;
}

bool isMinidumpFile(const QString &path)
{
    // Opened without waiting, as a FIFO's open would wait for a writer, and
    // read only when it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    char signature[4] = {};
    // The order matters: the type is checked on the open descriptor, so the check and the read
    // concern the same file even if the path is replaced meanwhile, and nothing is read from
    // anything but a regular file. A file shorter than four bytes gives a short read and counts as
    // no minidump.
    const bool minidump = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && ::pread(fd, signature, sizeof signature, 0) == ssize_t(sizeof signature)
        && memcmp(signature, "MDMP", sizeof signature) == 0;
    ::close(fd);
    return minidump;
}

bool CrashReport::dumpDisposable() const
{
    // The two stored flags are tested first, so the file is opened only when they allow deletion.
    // The signature is read at the time of the call, not remembered from the assembly.
    return dumpExisted && hasStack && isMinidumpFile(dumpPath);
}

CrashReport assembleCrashReport(const QString &description, const QString &dumpPath,
                                const Clock &clock, const std::atomic<bool> *cancel)
{
    CrashReport result;
    result.dumpPath = dumpPath;
    QString &report = result.text;
    report = crashReportHeader(clock);
    // The added line feed ends the description's last line, so that the next section is set off by
    // a blank line.
    if (!description.isEmpty())
        report += reportSection(QStringLiteral("Description"), description + QLatin1Char('\n'));

    // The three texts are gathered first and joined at the end, because errors arise before,
    // during and after the analysis but belong in one section.
    QString crashInfo;
    QString errors;
    QString log;
    // An empty path counts as a missing dump, so the report then says that dump file '' does not
    // exist.
    result.dumpExisted = !dumpPath.isEmpty() && QFileInfo::exists(dumpPath);
    if (result.dumpExisted) {
        // The ID is the file name up to its first dot: "/tmp/ab-12.dmp" gives "ab-12". The
        // analysis appends after it, so the Crash Info section appears even when the analysis
        // fails.
        crashInfo += QStringLiteral("ID: ") + QFileInfo(dumpPath).baseName()
            + QStringLiteral("\n\n");
        const auto generationError = [&errors](const QString &text) {
            errors += QStringLiteral("Report Generation Error: ") + text + QLatin1Char('\n');
        };
        // An archive that cannot be opened is left closed: the analysis then
        // finds no symbol file, as with no archive at all, and still gives
        // the stack.
        SymbolArchive archive;
        const QString symbolPath =
            QString(installationDirectory()) + QStringLiteral("/bin/symbols.sym");
        if (QFileInfo::exists(symbolPath)) {
            try {
                // Opened by a separate call, not through the constructor: an exception there would
                // leave no archive object to pass to the analysis.
                archive.open(symbolPath, 0, 0);
            } catch (const HException &e) {
                generationError(e.text());
            }
        } else {
            errors += symbolPath + QStringLiteral(" not found\n");
        }
        // Kept apart from errors so that the symbol errors, known only once the analysis returns,
        // still stand before the library's own output.
        QString libraryErrors;
        try {
            AnalysisOutcome outcome;
            runAnalysisCapturingOutput(dumpPath, archive, crashInfo, log, libraryErrors, &outcome, cancel);
            for (const QString &error : std::as_const(outcome.symbolErrors))
                generationError(error);
            // Reached only when the analysis returned. After any exception the flag keeps its
            // initial false, and so the dump is kept.
            result.hasStack = outcome.hasStack();
        } catch (const HException &e) {
            generationError(e.text());
        } catch (const std::exception &e) {
            // A corrupt dump can make the analysis library throw its own
            // exceptions; the report must still go out.
            generationError(QString::fromLocal8Bit(e.what()));
        }
        errors += libraryErrors;
        if (!result.hasStack) {
            errors += QStringLiteral("Dump file '") + dumpPath
                + QStringLiteral("' is kept: its analysis gave no stack\n");
        }
    } else {
        errors += QStringLiteral("Dump file '") + dumpPath + QStringLiteral("' does not exist\n");
    }

    if (!crashInfo.isEmpty())
        report += reportSection(QStringLiteral("Crash Info"), crashInfo);
    if (!errors.isEmpty())
        report += reportSection(QStringLiteral("Errors"), errors);
    if (!log.isEmpty())
        report += reportSection(QStringLiteral("Log"), log);
    return result;
}

bool mailCrashReportAndDisposeDump(const CrashReport &report, const ReportRoute &route,
                                   const Clock &clock, QString *failure,
                                   HLinkError::Reason *reason, const std::atomic<bool> *cancel)
{
    // A failed send returns before the deletion is considered, so the dump remains for another
    // attempt.
    if (!mailCrashReport(report.text, route.port, route.host, clock, failure, ReportMailDeadline,
                         reason, cancel, route.waitSeconds))
        return false;
    // Read after the send, since the flag may have turned true while the mail was going out.
    const bool cancelled = cancel && cancel->load();
    if (report.dumpDisposable() && !cancelled) {
        // Deliberately unchecked: a dump that cannot be removed only stays behind.
        forceRemoveFile(report.dumpPath);
    }
    // Tells only that the mail went out, whether or not the dump was deleted.
    return true;
}

QString sendCrashReport(const QString &description, const QString &dumpPath,
                        const ReportRoute &route, const Clock &clock)
{
    const CrashReport report = assembleCrashReport(description, dumpPath, clock);
    // The result is ignored: the caller gets the same text back whether or not the mail went out.
    mailCrashReportAndDisposeDump(report, route, clock);
    return report.text;
}
