// Asks the user for a colour. The question goes to a runner, which tests
// replace; the default shows Qt's own colour dialog.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

struct ColorDialogRequest
{
    // Invalid: no colour preset.
    QColor initial;
    QString title;
    QWidget *owner = nullptr;
};

// An invalid colour when the user cancelled.
using ColorDialogRunner = std::function<QColor(const ColorDialogRequest &)>;

// Replaces the runner; an empty one restores the default.
void setColorDialogRunner(ColorDialogRunner runner);
QColor runColorDialog(const ColorDialogRequest &request);
