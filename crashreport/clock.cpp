/*
 * Supplies the machine's UTC time and zone through one shared, stateless object, created when
 * Clock::system() is first called.
 */
#include "crashreport/clock.h"

namespace {

class SystemClock : public Clock
{
public:
    QDateTime currentDateTimeUtc() const override { return QDateTime::currentDateTimeUtc(); }
    QTimeZone localTimeZone() const override { return QTimeZone::systemTimeZone(); }
};

} // namespace

Clock::~Clock() = default;

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
