// The crash report as one plain text: the header that names the product, the
// machine, the time and the installation, then the sections the report road
// fills (description, crash info, errors, log). The road never shows an
// error: what goes wrong is written into the report or swallowed.
#pragma once

#include "crashreport/clock.h"
#include "crashreport/mailclient.h"

#include <QString>

// The header lines, each ended by a line feed, for one instant read from the clock.
QString crashReportHeader(const Clock &clock = Clock::system());

// "119 seconds", "2 minutes", "47 hours", "2 days": the age told in the
// largest unit that stays under its threshold.
QString installationAgeText(qint64 seconds);

// A line feed, the title, a hyphen row as long as the title, a line feed, and the text.
QString reportSection(const QString &title, const QString &text);

// Whether the path names a regular file that begins with the minidump
// signature "MDMP" (anything else, a FIFO say, is not opened for reading).
bool isMinidumpFile(const QString &path);

// A report assembled and ready to mail, with what the road needs to know
// afterwards about the dump it was made from.
struct CrashReport
{
    QString text;
    QString dumpPath;
    bool dumpExisted = false;
    // The analysis printed a stack; without one the dump is the only evidence.
    bool hasStack = false;

    // The dump may go once the report is mailed: it existed, is a minidump
    // (any other file named on the command line must survive) and the report
    // holds its stack.
    bool dumpDisposable() const;
};

// The first half of the report road: the header, the description and the
// dump's analysis against the installation's symbol archive. A symbol
// archive that cannot be opened or read costs the symbols, never the stack.
// A cancel flag that turns true during the analysis ends it at once (the
// report then says the analysis was called off).
CrashReport assembleCrashReport(const QString &description, const QString &dumpPath,
                                const Clock &clock = Clock::system(),
                                const std::atomic<bool> *cancel = nullptr);

// The second half: mails the report along the route and, when it went out
// and the dump is disposable, deletes the dump. Returns whether the mail went
// out; failure, when given, receives the technical text of why it did not,
// and reason the reason. A send called off through the cancel flag keeps the
// dump even when the mail had already gone out.
bool mailCrashReportAndDisposeDump(const CrashReport &report, const ReportRoute &route,
                                   const Clock &clock = Clock::system(), QString *failure = nullptr,
                                   HLinkError::Reason *reason = nullptr,
                                   const std::atomic<bool> *cancel = nullptr);

// The whole report road, both halves. Returns the report text.
QString sendCrashReport(const QString &description, const QString &dumpPath,
                        const ReportRoute &route = ReportRoute::standard(),
                        const Clock &clock = Clock::system());
