// A clock that always reads one instant in one time zone, for tests of the
// report header and the mail's Date line.
#pragma once

#include "crashreport/clock.h"

class FixedClock : public Clock
{
public:
    FixedClock(const QDateTime &instant, const QTimeZone &zone) : m_instant(instant.toUTC()), m_zone(zone) {}

    QDateTime currentDateTimeUtc() const override { return m_instant; }
    QTimeZone localTimeZone() const override { return m_zone; }

private:
    QDateTime m_instant;
    QTimeZone m_zone;
};

inline QDateTime march5th2024() // Tuesday, 14:07:09 UTC
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
}
