// The record every find command works from: what to look for, what to put in
// its place and how to match. The environment settings fill it from the
// user's last choices; find in files also uses the scope, the file types and
// the folder.
#pragma once

#include <QString>

struct FindParameters
{
    enum Flag {
        RegularExpression = 0x1,
        WholeWord = 0x2,
        MatchCase = 0x4,
        Backwards = 0x8,
        // The editor's own find: progress and failure on the status line.
        Report = 0x10,
        // The editor's own find: go on from the other end of the file.
        Wrap = 0x20,
        // The editor's own find: start exactly at the given position, even
        // with a selection.
        StartAtPosition = 0x40,
        IncludeDependencies = 0x80,
        Greedy = 0x100,
    };

    int flags = 0;
    // The scope of find in files; 0 everywhere else.
    int lookIn = 0;
    QString findText;
    QString replaceText;
    QString fileTypes;
    QString folder;

    // The options a person chose, as a find dialog summarises them: "match
    // case, whole word, regexp, dependencies" as far as set; empty for none.
    QString optionsText() const;
};
