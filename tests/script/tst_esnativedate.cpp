// Date natives: local time from Julian day 0, no time zone, arguments of the
// constructor ignored.
#include "esnativetestsupport.h"

#include "script/esnativedate.h"

using namespace esnativetest;

namespace {

// 2440588 is the Julian day number of that date and 86400000 the milliseconds in a day. The
// product, about 2.1e14, lies far below 2^53, so whole milliseconds added to it stay exact in a
// double.
constexpr double epochDay = 2440588.0 * 86400000.0; // local midnight of 1 January 1970

// Keeps one context and one Date object, so a setter and the getter run after it act on the same
// time value.
class DateFixture
{
public:
    explicit DateFixture(double timeValue)
    {
        // Without arguments the object gets the current time, which would tie results to the
        // clock; the next line replaces it with the value of the case.
        date = c.construct(u"Date"_qs, {});
        date->value = ESValue::fromNumber(timeValue);
    }
    // Parses each argument as a literal and calls the method with the fixture's date as this.
    // Results and script exceptions both come back as text, so one expected string can stand for
    // either.
    QString run(const char *method, const QStringList &arguments)
    {
        try {
            std::vector<ESValue> values;
            for (const QString &a : arguments)
                values.push_back(c.literal(a));
            return c.describe(c.callValues(u"Date.prototype."_qs + QString::fromUtf8(method),
                                           ESValue::fromObject(date), values));
        } catch (const ESException &e) {
            return c.thrown(e);
        }
    }

    NativeContext c;
    ESObject *date = nullptr;
};

struct DateCase
{
    const char *name;
    double timeValue;
    // Setter (may be empty) with its arguments, then the getter read afterwards.
    const char *setter;
    QStringList arguments;
    const char *getter;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of DateCase.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateCalls : public testing::TestWithParam<DateCase>
{
};

TEST_P(DateCalls, GivesResult)
{
    const DateCase &row = GetParam();
    DateFixture f(row.timeValue);
    // An empty setter string starts with its terminator; the getter then reads the untouched time
    // value. The field must not be null.
    if (*row.setter)
        f.run(row.setter, row.arguments);
    EXPECT_EQ(f.run(row.getter, {}), QString::fromUtf8(row.expected));
}

// 31 January 1970, 10:20:30.400
constexpr double jan31 = epochDay + 30 * 86400000.0 + ((10 * 60 + 20) * 60 + 30) * 1000.0 + 400;

// A day that does not exist gives NaN instead of rolling over: setMonth(1) on 31 January would be
// 31 February, while setMonth(1, 28) works. Hours do carry: 25:20:30 on 31 January becomes 1
// February, so getDate gives 1. Months count from 0, and Sunday is 7, three days after the
// Thursday of the epoch. A time value of -1 is the last millisecond before day 0, hence hour 23.
INSTANTIATE_TEST_SUITE_P(
    Natives, DateCalls,
    testing::Values(
        DateCase{"epochYear", epochDay, "", {}, "getFullYear", "1970"},
        DateCase{"epochMonth", epochDay, "", {}, "getMonth", "0"},
        DateCase{"epochDate", epochDay, "", {}, "getDate", "1"},
        DateCase{"epochDayIsThursday", epochDay, "", {}, "getDay", "4"},
        DateCase{"epochHours", epochDay, "", {}, "getHours", "0"},
        DateCase{"utcHoursSame", jan31, "", {}, "getUTCHours", "10"},
        DateCase{"minutes", jan31, "", {}, "getMinutes", "20"},
        DateCase{"seconds", jan31, "", {}, "getSeconds", "30"},
        DateCase{"milliseconds", jan31, "", {}, "getMilliseconds", "400"},
        DateCase{"timezoneOffset", jan31, "", {}, "getTimezoneOffset", "0"},
        DateCase{"sundayIsSeven", epochDay + 3 * 86400000.0, "", {}, "getDay", "7"},
        DateCase{"setMonthPastEnd", jan31, "setMonth", {"1"}, "valueOf", "NaN"},
        DateCase{"setMonthWithDay", jan31, "setMonth", {"1", "28"}, "getDate", "28"},
        DateCase{"setMonthThirteen", jan31, "setMonth", {"12"}, "valueOf", "NaN"},
        DateCase{"setDateKeepsMonth", jan31, "setDate", {"15"}, "getMonth", "0"},
        DateCase{"setDateKeepsTime", jan31, "setDate", {"15"}, "getSeconds", "30"},
        DateCase{"setDateZero", jan31, "setDate", {"0"}, "valueOf", "NaN"},
        DateCase{"setSecondsKeepsMs", jan31, "setSeconds", {"5"}, "getMilliseconds", "400"},
        DateCase{"setMinutesTwo", jan31, "setMinutes", {"5", "30"}, "getSeconds", "30"},
        DateCase{"setMinutesMinute", jan31, "setMinutes", {"5", "31"}, "getMinutes", "5"},
        DateCase{"setHoursCarries", jan31, "setHours", {"25"}, "getDate", "1"},
        DateCase{"setFullYear", jan31, "setFullYear", {"2000"}, "getFullYear", "2000"},
        DateCase{"setFullYearZero", jan31, "setFullYear", {"0"}, "valueOf", "NaN"},
        DateCase{"setFullYearLeap", jan31, "setFullYear", {"2004", "1", "29"}, "getDate", "29"},
        DateCase{"setFullYearNaN", jan31, "setFullYear", {"NaN"}, "valueOf", "NaN"},
        DateCase{"setTimeHugeIsNaN", jan31, "setTime", {"1e16"}, "valueOf", "NaN"},
        DateCase{"setTimeInfinityKept", jan31, "setTime", {"Infinity"}, "valueOf", "Infinity"},
        DateCase{"setTimeHugeNegative", jan31, "setTime", {"-1e300"}, "getFullYear", "NaN"},
        DateCase{"nanYear", jan31, "setTime", {"NaN"}, "getFullYear", "NaN"},
        DateCase{"nanText", jan31, "setTime", {"NaN"}, "toString", "''"},
        DateCase{"setMillisecondsOnNaN", jan31, "setTime", {"NaN"}, "setMilliseconds", "NaN"},
        DateCase{"beforeDayZero", -1.0, "", {}, "getHours", "23"},
        DateCase{"dateString", epochDay, "", {}, "toDateString", "'Thu Jan 1 1970'"},
        DateCase{"timeString", jan31, "", {}, "toTimeString", "'10:20:30'"}),
    [](const testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST(DateNatives, GetTimeIsUtcMillisecondsOfTheLocalDateTime)
{
    DateFixture f(epochDay);
    // The expected number depends on the zone of the machine, for example -3600000 where local
    // time was one hour ahead of UTC, so it is computed through QDateTime and not written out.
    const QDateTime local(QDate(1970, 1, 1), QTime(0, 0));
    EXPECT_EQ(f.run("getTime", {}), QString::number(local.toMSecsSinceEpoch()));
}

TEST(DateNatives, NewDateIsNowAndArgumentsAreIgnored)
{
    NativeContext c;
    // The exact instant of construction cannot be known, so two clock readings bracket it;
    // timeValueOf puts them on the same scale as the object's value.
    const double before = ESNativeDate::timeValueOf(QDateTime::currentDateTime());
    ESObject *now = c.construct(u"Date"_qs, {});
    const double after = ESNativeDate::timeValueOf(QDateTime::currentDateTime());
    EXPECT_GE(now->value.number, before);
    EXPECT_LE(now->value.number, after);
    ESObject *given = c.construct(u"Date"_qs, {ESValue::fromNumber(2020), ESValue::fromNumber(1)});
    // With arguments the time value is 0, neither the given year nor the current time.
    EXPECT_EQ(given->value.number, 0.0);
}

TEST(DateNatives, MethodsRequireADateAndDateIsNoFunction)
{
    NativeContext c;
    EXPECT_EQ(c.run(u"Date.prototype.getFullYear"_qs, u"[]"_qs, {}),
              u"TypeError: Date object required"_qs);
    EXPECT_EQ(c.run(u"Date.prototype.setTime"_qs, u"5"_qs, {u"1"_qs}),
              u"TypeError: Date object required"_qs);
    EXPECT_EQ(c.run(u"Date"_qs, QString(), {}), u"Error: bad signature in builtin call"_qs);
    EXPECT_EQ(c.describe(c.cx()->getProperty(c.cx()->datePrototype(), atomLength)), u"7"_qs);
    EXPECT_TRUE(std::isnan(c.cx()->datePrototype()->value.number));
}

TEST(DateNatives, TimeValueRoundTrip)
{
    // A leap day with 999 milliseconds makes the comparison fail if a conversion drops a day or
    // rounds to seconds.
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 58, 999));
    const double t = ESNativeDate::timeValueOf(dt);
    EXPECT_EQ(ESNativeDate::dateTimeOf(t), dt);
    EXPECT_FALSE(ESNativeDate::dateTimeOf(std::nan("")).isValid());
}

class DateScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(DateScripts, PrintsResult)
{
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// 2440588*86400000 is epochDay written out, and 2440618 lies 30 days later, on 31 January, so
// setMonth(1) gives NaN here too.
INSTANTIATE_TEST_SUITE_P(
    Natives, DateScripts,
    testing::Values(
        ScriptCase{"day", "d = new Date(); d.setTime(2440588*86400000); d.getDay()", "4"},
        ScriptCase{"year", "d = new Date(); d.setTime(2440588*86400000); d.getFullYear()", "1970"},
        ScriptCase{"setMonthPastEnd",
                   "d = new Date(); d.setTime(2440618*86400000); d.setMonth(1); isNaN(d.valueOf())",
                   "true"},
        ScriptCase{"argumentsIgnored", "d = new Date(2020, 1, 1); d.valueOf()", "0"},
        ScriptCase{"notAFunction", "Date()", "Error: bad signature in builtin call"},
        ScriptCase{"requiresDate", "o = {f: Date.prototype.getDay}; o.f()",
                   "TypeError: Date object required"}),
    scriptCaseName);

} // namespace
