// The record every find command works from: what to look for, what to put in
// its place and how to match. The environment settings fill it from the
// user's last choices; find in files also uses the file types and the folder.
#pragma once

#include <QString>

struct FindParameters
{
    enum Flag {
        RegularExpression = 0x1,
        WholeWord = 0x2,
        MatchCase = 0x4,
        Backwards = 0x8,
        IncludeDependencies = 0x80,
        Greedy = 0x100,
    };

    int flags = 0;
    QString findText;
    QString replaceText;
    QString fileTypes;
    QString folder;
};
