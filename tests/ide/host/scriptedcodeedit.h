// A code editor whose command answers the test sets, and whose saves can be
// made to fail, as on a full disk.
#pragma once

#include "editor/codeedit.h"

#include <QPoint>
#include <QSet>

#include <optional>

class ScriptedCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit ScriptedCodeEdit(QWidget *parent = nullptr);

    bool save() override;
    bool isCommandEnabled(int command) override { return enabledCommands.contains(command); }

    QSet<int> enabledCommands;
    bool failSave = false;
    // Where a drag of text begun in this editor is carried and dropped: the
    // editor gets the drag's enter, move and drop events there, as the
    // platform delivers them (offscreen, its drag ends at once and drops
    // nothing). Unset, the platform runs the drag.
    std::optional<QPoint> dropAt;

protected:
    Qt::DropAction execTextDrag(QMimeData *data) override;
};
