// A syntax checker for the editor tests: a text holding a line
// "#error-at line:column[-line:column] message" fails with that message,
// place and stretch (its end just past the last character); any
// other text passes. It answers from the event loop, as a program would.
#pragma once

#include "editor/syntaxchecker.h"

class CodeEdit;

class FakeSyntaxChecker : public SyntaxChecker
{
public:
    SyntaxCheck *start(const QString &text, const QString &fileName, QObject *parent) override;

    // The texts and file names checked, in order.
    QStringList texts;
    QStringList fileNames;
};

// Starts the editor's syntax check and runs the event loop until the editor
// says how it went (its message or its error), then returns what it said.
QString runSyntaxCheck(CodeEdit *edit);
