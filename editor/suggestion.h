// The records of code completion and code templates: a template of the GUI
// description, one row of the suggestion list (what accepting it inserts),
// and one call signature of the signature bar.
#pragma once

#include "mainwindow/guibuilder.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

// The process-wide templates come from the GUI builder.
using CodeTemplate = GUIBuilder::Template;

struct Suggestion
{
    // What was matched against the typed prefix: a name or a template key.
    QString matchText;
    // The row text, the sort key and the text searched for the best row.
    QString label;
    // What accepting inserts; a "|" marks where the caret goes.
    QString expansion;
    // Characters left and right of the caret that accepting replaces.
    int prefixLength = 0;
    int suffixLength = 0;
    QPixmap icon;
};

struct Signature
{
    QStringList parts;
    int currentPart = -1;
};
