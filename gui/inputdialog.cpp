/*
 * Turns a question for a number or a text into a request, hands it to the installed runner or else
 * to Qt's dialog, and checks the answer that comes back. Both public getters take the same path
 * through run, so a replaced runner serves both. The runner is shared by the whole process.
 */
#include "gui/inputdialog.h"

#include <QInputDialog>

#include <algorithm>

namespace {

InputDialogAnswer runQtDialog(const InputDialogRequest &request)
{
    InputDialogAnswer answer;
    if (request.kind == InputDialogRequest::Integer)
        answer.value = QInputDialog::getInt(request.owner, request.title, request.label, request.value,
                                            request.minimum, request.maximum, request.step,
                                            &answer.accepted);
    else
        answer.text = QInputDialog::getText(request.owner, request.title, request.label,
                                            QLineEdit::Normal, request.text, &answer.accepted);
    return answer;
}

// Returned by reference so that setRunner can assign to it; it starts out empty, which selects
// Qt's dialog.
InputDialogRunner &runner()
{
    static InputDialogRunner installed;
    return installed;
}

InputDialogAnswer run(const InputDialogRequest &request)
{
    return runner() ? runner()(request) : runQtDialog(request);
}

} // namespace

void InputDialog::setRunner(InputDialogRunner newRunner)
{
    runner() = std::move(newRunner);
}

int InputDialog::getInteger(QWidget *owner, const QString &title, const QString &label, int value,
                            int minimum, int maximum, int step, bool *ok)
{
    InputDialogRequest request;
    request.kind = InputDialogRequest::Integer;
    request.owner = owner;
    request.title = title;
    request.label = label;
    request.value = value;
    request.minimum = minimum;
    // Limits of 5 and 3 become 5 and 5, because std::clamp below needs a maximum that is not under
    // the minimum.
    request.maximum = std::max(minimum, maximum);
    request.step = step;
    const InputDialogAnswer answer = run(request);
    if (ok)
        *ok = answer.accepted;
    // The caller's value goes back unclamped: 10 with limits 0 to 5 stays 10.
    if (!answer.accepted)
        return value;
    // A runner's answer obeys the same limits as the dialog's spin box.
    return std::clamp(answer.value, request.minimum, request.maximum);
}

QString InputDialog::getText(QWidget *owner, const QString &title, const QString &label,
                             const QString &text, bool *ok)
{
    InputDialogRequest request;
    request.kind = InputDialogRequest::Text;
    request.owner = owner;
    request.title = title;
    request.label = label;
    request.text = text;
    const InputDialogAnswer answer = run(request);
    if (ok)
        *ok = answer.accepted;
    // Text that a runner fills in without accepting is dropped.
    return answer.accepted ? answer.text : QString();
}
