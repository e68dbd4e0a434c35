// The crash reporter's seam for "now": the report header and the mail's Date
// line read the time and the local time zone through it, so tests can fix both.
#pragma once

#include <QDateTime>
#include <QTimeZone>

class Clock
{
public:
    virtual ~Clock();

    // The current instant, in UTC.
    virtual QDateTime currentDateTimeUtc() const = 0;
    // The zone that "local time" means.
    virtual QTimeZone localTimeZone() const = 0;

    // The machine's clock and time zone.
    static const Clock &system();
};
