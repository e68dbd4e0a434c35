// A code editor that reads and writes its file as UTF-8 text, for the IDE
// window's tests while the editor's own file commands are elsewhere; its
// command answers and status text are set by the test.
#pragma once

#include "editor/codeedit.h"

#include <QSet>

class LoadingCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit LoadingCodeEdit(QWidget *parent = nullptr);

    bool load(const Path &path) override;
    bool save() override;
    bool isCommandEnabled(int command) override { return enabledCommands.contains(command); }
    QString statusText() override;

    QSet<int> enabledCommands;
    // The next saves fail, as on a full disk.
    bool failSave = false;
    QString codec;
};
