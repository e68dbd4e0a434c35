// A code editor whose command answers the test sets, and whose saves can be
// made to fail, as on a full disk.
#pragma once

#include "editor/codeedit.h"

#include <QSet>

class ScriptedCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit ScriptedCodeEdit(QWidget *parent = nullptr);

    bool save() override;
    bool isCommandEnabled(int command) override { return enabledCommands.contains(command); }

    QSet<int> enabledCommands;
    bool failSave = false;
};
