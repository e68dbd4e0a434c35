// The environment options of the debugger's value displays: their keys,
// types and defaults (the host creates the options from this table and
// hands them to the settings' members), and readers that fall back to the
// default when the host made none.
#pragma once

#include "settings/environmentsettings.h"

#include <QList>
#include <QString>
#include <QStringList>

struct DebuggerOptionSpec
{
    EnvironmentPropertyValue *EnvironmentSettings::*member;
    QString key;
    int type;
    QString defaultText;
    // The choices of an enumeration or Boolean option; empty for others.
    QStringList choices;
};

const QList<DebuggerOptionSpec> &debuggerOptionSpecs();

// The option's text, or its default when the host has none.
QString debuggerOptionText(EnvironmentPropertyValue *EnvironmentSettings::*member);
// Read like a property value's flag: the second of two choices is true,
// else "true", "yes" and "1" in any case.
bool debuggerOptionFlag(EnvironmentPropertyValue *EnvironmentSettings::*member);
int debuggerOptionNumber(EnvironmentPropertyValue *EnvironmentSettings::*member);
