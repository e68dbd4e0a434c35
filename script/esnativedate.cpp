/*
 * Keeps a date as one double on its object, milliseconds counted from the start of Julian day 0,
 * and converts it to calendar fields and back with QDate and QTime. install ties the method names
 * to ids, and callBuiltin switches on the id: it splits the object's number into a date and a time
 * of day, then either answers from those fields or, for a setter, works out a new number, stores
 * it and returns it. NaN stands for an invalid date and passes through the arithmetic to the
 * result. callBuiltin leaves its result in argv[0], so arguments must be read before that slot is
 * written.
 */
#include "script/esnativedate.h"

#include <cmath>

namespace {

constexpr double msPerDay = 86400000.0;

// These ids reach callBuiltin as function->builtinId. From DateToString on they must follow the
// order of dateMethods, and DateToUTCString must stay last because the range check in callBuiltin
// ends with it.
enum DateBuiltin {
    DateConstructor = 0,
    DateToString = 1,
    DateToDateString,
    DateToTimeString,
    DateToLocaleString,
    DateToLocaleDateString,
    DateToLocaleTimeString,
    DateValueOf,
    DateGetTime,
    DateGetFullYear,
    DateGetUTCFullYear,
    DateGetMonth,
    DateGetUTCMonth,
    DateGetDate,
    DateGetUTCDate,
    DateGetDay,
    DateGetUTCDay,
    DateGetHours,
    DateGetUTCHours,
    DateGetMinutes,
    DateGetUTCMinutes,
    DateGetSeconds,
    DateGetUTCSeconds,
    DateGetMilliseconds,
    DateGetUTCMilliseconds,
    DateGetTimezoneOffset,
    DateSetTime,
    DateSetMilliseconds,
    DateSetUTCMilliseconds,
    DateSetSeconds,
    DateSetUTCSeconds,
    DateSetMinutes,
    DateSetUTCMinutes,
    DateSetHours,
    DateSetUTCHours,
    DateSetDate,
    DateSetUTCDate,
    DateSetMonth,
    DateSetUTCMonth,
    DateSetFullYear,
    DateSetUTCFullYear,
    DateToUTCString,
};

// The entry at index i gets the id i + 1, so a method inserted here needs its enumerator at the
// same place: "toString" at index 0 is DateToString, which is 1.
const struct
{
    const char *name;
    // For the setters this equals the number of arguments that callBuiltin reads, for instance 4
    // for setHours: hour, minute, second and millisecond.
    int length;
} dateMethods[] = {
    {"toString", 0},          {"toDateString", 0},       {"toTimeString", 0},
    {"toLocaleString", 0},    {"toLocaleDateString", 0}, {"toLocaleTimeString", 0},
    {"valueOf", 0},           {"getTime", 0},            {"getFullYear", 0},
    {"getUTCFullYear", 0},    {"getMonth", 0},           {"getUTCMonth", 0},
    {"getDate", 0},           {"getUTCDate", 0},         {"getDay", 0},
    {"getUTCDay", 0},         {"getHours", 0},           {"getUTCHours", 0},
    {"getMinutes", 0},        {"getUTCMinutes", 0},      {"getSeconds", 0},
    {"getUTCSeconds", 0},     {"getMilliseconds", 0},    {"getUTCMilliseconds", 0},
    {"getTimezoneOffset", 0}, {"setTime", 1},            {"setMilliseconds", 1},
    {"setUTCMilliseconds", 1}, {"setSeconds", 2},        {"setUTCSeconds", 2},
    {"setMinutes", 3},        {"setUTCMinutes", 3},      {"setHours", 4},
    {"setUTCHours", 4},       {"setDate", 1},            {"setUTCDate", 1},
    {"setMonth", 2},          {"setUTCMonth", 2},        {"setFullYear", 3},
    {"setUTCFullYear", 3},    {"toUTCString", 0},
};

// Remainder with the sign of the divisor, so that fields of times before
// Julian day 0 stay in their ranges.
double positiveModulo(double value, double divisor)
{
    // fmod takes the sign of the dividend: for -1 and 86400000 it gives -1, and adding the divisor
    // makes that 86399999, the last millisecond of a day. NaN fails the comparison and is returned
    // as it is.
    const double r = std::fmod(value, divisor);
    return r < 0 ? r + divisor : r;
}

double timeClip(double value)
{
    if (!std::isfinite(value))
        return value;
    // The limit is 100 million days of 86400000 ms, counted like every time value here from Julian
    // day 0.
    if (value > 8.64e15)
        return notANumber;
    return value;
}

// No field is limited to its range, so an excess carries over: hour 1 and minute 90 give 3600000 +
// 5400000 = 9000000 ms, which is 2:30. One NaN field makes the whole sum NaN.
double makeTime(double hour, double minute, double second, double millisecond)
{
    return std::floor(hour) * 3600000.0 + std::floor(minute) * 60000.0 + std::floor(second) * 1000.0
        + std::floor(millisecond);
}

// The day number of a calendar date, NaN when the fields are not finite or
// name no date (month outside 1 to 12, a day the month lacks, year 0).
double dayNumber(double year, double month, double day)
{
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(day))
        return notANumber;
    // This must come before the casts below, since converting a double that does not fit into an
    // int is undefined. Months count from 1 here, whereas scripts count them from 0.
    if (std::fabs(year) > 1e8 || month < 1 || month > 12 || day < 1 || day > 31)
        return notANumber;
    const QDate date{int(year), int(month), int(day)};
    // Catches the days that pass the rough range check but are missing from their month, such as
    // 30 February.
    if (!date.isValid())
        return notANumber;
    return double(date.toJulianDay());
}

} // namespace

ESNativeDate::ESNativeDate() : ESClass("Date") {}

ESNativeDate::~ESNativeDate() = default;

double ESNativeDate::timeValueOf(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return notANumber;
    // Built from the date and time fields rather than from the milliseconds since 1970, so the
    // zone of dateTime has no influence. Noon on 1 January 1970, Julian day 2440588, gives
    // 210866803200000 + 43200000 = 210866846400000.
    const QTime time = dateTime.time();
    return double(dateTime.date().toJulianDay()) * msPerDay
        + ((time.hour() * 3600.0 + time.minute() * 60.0 + time.second()) * 1000.0 + time.msec());
}

// The calendar date and time of day of a time value; both invalid when it is
// not finite or lies beyond QDate's calendar.
static void splitTimeValue(double timeValue, QDate *date, QTime *time)
{
    *date = QDate();
    *time = QTime();
    if (!std::isfinite(timeValue))
        return;
    // floor, not truncation, puts a negative time value on the day before: -1 belongs to day -1 at
    // 23:59:59.999.
    const double day = std::floor(timeValue / msPerDay);
    // Keeps the conversion to qint64 below within its range; QDate then decides whether the day is
    // on its calendar.
    if (std::fabs(day) > 1e11)
        return;
    // Milliseconds into the day, with any fraction of a millisecond dropped, from which the four
    // QTime fields are divided out.
    const double m = std::trunc(positiveModulo(timeValue, msPerDay));
    *date = QDate::fromJulianDay(qint64(day));
    // The time stays invalid together with the date, so callers need to test the date only.
    if (date->isValid())
        *time = QTime(int(std::fmod(std::floor(m / 3600000.0), 24.0)),
                      int(std::fmod(std::floor(m / 60000.0), 60.0)),
                      int(std::fmod(std::floor(m / 1000.0), 60.0)), int(std::fmod(m, 1000.0)));
}

// The inverse of timeValueOf. The QDateTime is in the system's local time, which may lack an hour
// that a daylight-saving change skips; code that needs exact fields should use splitTimeValue
// directly, as callBuiltin does.
QDateTime ESNativeDate::dateTimeOf(double timeValue)
{
    QDate date;
    QTime time;
    splitTimeValue(timeValue, &date, &time);
    return date.isValid() ? QDateTime(date, time) : QDateTime();
}

void ESNativeDate::install(ESContext *cx)
{
    ESObject *prototype = cx->datePrototype();
    ESBuiltinMethod method;
    cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "Date", "Date", 1, 1, DateConstructor), prototype, this);
    cx->putProperty(prototype, atomLength, ESValue::fromNumber(7));
    // Gives the prototype the time value of an invalid date.
    prototype->value = ESValue::fromNumber(notANumber);
    for (int i = 0; i < int(std::size(dateMethods)); ++i) {
        // makeBuiltinMethod gets a bare pointer to these characters, so the array has to live
        // until defineBuiltinMethod has run.
        const QByteArray displayName = QByteArray("Date.prototype.") + dateMethods[i].name;
        makeBuiltinMethod(&method, dateMethods[i].name, displayName.constData(),
                          dateMethods[i].length, 0, i + 1);
        cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    }
}

void ESNativeDate::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                               int argc, ESValue *argv)
{
    const int id = function->builtinId;
    // The id of the constructor, 0, is outside the range as well and raises the error here.
    if (id < DateToString || id > DateToUTCString)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    // The setters write a number into thisObject->value, so objects of other classes must be
    // stopped here, before that field is read or changed.
    if (!thisObject || thisObject->cls != this)
        cx->raiseError(ESNativeKind::TypeError, QStringLiteral("Date object required"));

    // A value that is not a number is treated as an invalid date.
    const double t = thisObject->value.isNumber() ? thisObject->value.number : notANumber;
    // Fields come from the calendar date and time themselves: a local time
    // that a daylight-saving change skips must not move them.
    QDate calendarDate;
    QTime timeOfDay;
    splitTimeValue(t, &calendarDate, &timeOfDay);
    const QDateTime local = calendarDate.isValid() ? QDateTime(calendarDate, timeOfDay) : QDateTime();
    auto result = [&](double value) { argv[0] = ESValue::fromNumber(value); };
    auto text = [&](const QString &value) { argv[0] = ESValue::fromAtom(internName(value)); };
    // Fields of an invalid date read as NaN rather than as the zeros of an invalid QDate.
    auto field = [&](int value) { result(calendarDate.isValid() ? double(value) : notANumber); };

    switch (id) {
    // An invalid date, time or date-time gives the empty string in these text cases.
    case DateToString:
    case DateToLocaleString:
    case DateToUTCString: text(local.toString(Qt::TextDate)); return;
    case DateToDateString:
    case DateToLocaleDateString: text(calendarDate.toString(Qt::TextDate)); return;
    case DateToTimeString:
    case DateToLocaleTimeString: text(timeOfDay.toString(Qt::TextDate)); return;
    case DateValueOf: result(t); return;
    // The one place where the system's time zone counts: local is converted to milliseconds since
    // 1970 in UTC. valueOf returns the unconverted number, so the two differ even for the same
    // date.
    case DateGetTime:
        result(local.isValid() ? double(local.toMSecsSinceEpoch()) : notANumber);
        return;
    // The UTC getters share the cases of the local ones, because the time value is split without
    // applying a zone.
    case DateGetFullYear:
    case DateGetUTCFullYear: field(calendarDate.year()); return;
    // QDate counts months from 1, scripts from 0, so January reads as 0.
    case DateGetMonth:
    case DateGetUTCMonth: field(calendarDate.month() - 1); return;
    case DateGetDate:
    case DateGetUTCDate: field(calendarDate.day()); return;
    case DateGetDay:
    case DateGetUTCDay: field(calendarDate.dayOfWeek()); return;
    case DateGetHours:
    case DateGetUTCHours: field(timeOfDay.hour()); return;
    case DateGetMinutes:
    case DateGetUTCMinutes: field(timeOfDay.minute()); return;
    case DateGetSeconds:
    case DateGetUTCSeconds: field(timeOfDay.second()); return;
    case DateGetMilliseconds:
    case DateGetUTCMilliseconds: field(timeOfDay.msec()); return;
    case DateGetTimezoneOffset: result(0); return;
    default: break;
    }

    // The setters: T normalised through the local date-time.
    double newTime = notANumber;
    if (id == DateSetTime) {
        newTime = cx->toNumber(ESContext::argumentAt(argc, argv, 0));
    } else {
        // T is NaN for an invalid date, and each setter below adds a part derived from T. Only
        // setTime can therefore make an invalid date valid again, even if setFullYear is given
        // year, month and day.
        const double T = calendarDate.isValid()
            ? double(calendarDate.toJulianDay()) * msPerDay + double(timeOfDay.msecsSinceStartOfDay())
            : notANumber;
        const double day = std::floor(T / msPerDay);
        double hour = positiveModulo(std::floor(T / 3600000.0), 24.0);
        double minute = positiveModulo(std::floor(T / 60000.0), 60.0);
        double second = positiveModulo(std::floor(T / 1000.0), 60.0);
        double millisecond = positiveModulo(T, 1000.0);
        // Arguments in order; an undefined optional one keeps the field's value.
        auto argument = [&](int i, double current) {
            // The first argument is required: when it is undefined it is converted like any other
            // value instead of keeping the field.
            const ESValue value = ESContext::argumentAt(argc, argv, i);
            if (i > 0 && value.isUndefined())
                return current;
            return cx->toNumber(value);
        };
        const bool valid = calendarDate.isValid();
        const double year = valid ? calendarDate.year() : notANumber;
        const double month = valid ? calendarDate.month() - 1 : notANumber;
        const double dayOfMonth = valid ? calendarDate.day() : notANumber;
        // Changes the date and keeps the time of day. Months and days do not carry over:
        // setMonth(1) on 31 January asks for 31 February, so dayNumber gives NaN and the date
        // becomes invalid.
        auto withDate = [&](double y, double m, double d) {
            return dayNumber(y, m + 1, d) * msPerDay + positiveModulo(T, msPerDay);
        };
        switch (id) {
        case DateSetMilliseconds:
        case DateSetUTCMilliseconds:
            millisecond = argument(0, millisecond);
            break;
        case DateSetSeconds:
        case DateSetUTCSeconds:
            second = argument(0, second);
            millisecond = argument(1, millisecond);
            break;
        case DateSetMinutes:
        case DateSetUTCMinutes:
            minute = argument(0, minute);
            second = argument(1, second);
            millisecond = argument(2, millisecond);
            break;
        case DateSetHours:
        case DateSetUTCHours:
            hour = argument(0, hour);
            minute = argument(1, minute);
            second = argument(2, second);
            millisecond = argument(3, millisecond);
            break;
        default: break;
        }
        switch (id) {
        case DateSetDate:
        case DateSetUTCDate: newTime = withDate(year, month, argument(0, dayOfMonth)); break;
        case DateSetMonth:
        case DateSetUTCMonth: {
            // Converted in a statement of its own because C++ leaves the order in which call
            // arguments are evaluated open, and converting a script value can run script code. The
            // year case does the same.
            const double m = argument(0, month);
            newTime = withDate(year, m, argument(1, dayOfMonth));
            break;
        }
        case DateSetFullYear:
        case DateSetUTCFullYear: {
            const double y = argument(0, year);
            const double m = argument(1, month);
            newTime = withDate(y, m, argument(2, dayOfMonth));
            break;
        }
        // The time setters end here, and their fields do carry over: setHours(25) adds 25 hours to
        // the start of the day and lands at 1 o'clock on the next one.
        default: newTime = day * msPerDay + makeTime(hour, minute, second, millisecond); break;
        }
    }
    newTime = timeClip(newTime);
    // The object and the caller get the same clipped number, NaN included.
    thisObject->value = ESValue::fromNumber(newTime);
    result(newTime);
}

ESObject *ESNativeDate::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                         const ESValue *)
{
    if (function->builtinId != DateConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    // Passing this as the class is what lets the new object through the class check in
    // callBuiltin.
    ESObject *date = cx->newObject(cx->datePrototype(), this);
    // Arguments are not interpreted: any argument gives the time value 0.
    date->value = ESValue::fromNumber(argc > 0 ? 0.0 : timeValueOf(QDateTime::currentDateTime()));
    return date;
}
