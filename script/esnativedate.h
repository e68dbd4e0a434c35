// The class of Date objects. A time value counts milliseconds of local time from the start of Julian day 0; no time zone is applied except by getTime.
#pragma once

#include "script/escontext.h"

#include <QDateTime>

class ESNativeDate : public ESClass
{
public:
    ESNativeDate();
    ~ESNativeDate() override;

    void install(ESContext *cx);

    // Milliseconds of local time since Julian day 0 of a date and time.
    static double timeValueOf(const QDateTime &dateTime);
    // The local date and time of a time value; invalid when it is not finite or off the calendar.
    static QDateTime dateTimeOf(double timeValue);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
