// Asks the user for one number or one line of text. The question goes to a
// runner, which tests replace with scripted answers; the default shows Qt's
// input dialog.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct InputDialogRequest
{
    enum Kind { Integer, Text };

    Kind kind = Text;
    QWidget *owner = nullptr;
    QString title;
    QString label;
    QString text;
    int value = 0;
    int minimum = -2147483647;
    int maximum = 2147483647;
    int step = 1;
};

struct InputDialogAnswer
{
    bool accepted = false;
    QString text;
    int value = 0;
};

using InputDialogRunner = std::function<InputDialogAnswer(const InputDialogRequest &)>;

namespace InputDialog {

// Replaces the runner; an empty one restores Qt's dialog.
void setRunner(InputDialogRunner runner);

// The number entered, clamped to [minimum, maximum]; value when cancelled,
// with ok (when given) false.
int getInteger(QWidget *owner, const QString &title, const QString &label, int value,
               int minimum, int maximum, int step = 1, bool *ok = nullptr);
// The text entered; an empty text when cancelled, with ok false.
QString getText(QWidget *owner, const QString &title, const QString &label,
                const QString &text = QString(), bool *ok = nullptr);

} // namespace InputDialog
