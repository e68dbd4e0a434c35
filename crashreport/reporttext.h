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

// Whether the file begins with the minidump signature "MDMP".
bool isMinidumpFile(const QString &path);

// The report road: assembles the report for the description and the dump
// (with the dump's analysis against the installation's symbol archive),
// mails it along the route and, when it went out, deletes the dump. Returns
// the report text.
QString sendCrashReport(const QString &description, const QString &dumpPath,
                        const ReportRoute &route = ReportRoute::standard(),
                        const Clock &clock = Clock::system());
