// Answers input dialogs in tests: one answer per question, in turn, and
// keeps each question asked. A question beyond the script fails the test and
// is cancelled.
#pragma once

#include "gui/inputdialog.h"

#include <QList>

#include <gtest/gtest.h>

class ScriptedInput
{
public:
    explicit ScriptedInput(QList<InputDialogAnswer> answers) : m_answers(std::move(answers))
    {
        InputDialog::setRunner([this](const InputDialogRequest &request) {
            questions.append(request);
            if (m_answers.isEmpty()) {
                ADD_FAILURE() << "unexpected question " << request.title.toStdString();
                return InputDialogAnswer();
            }
            return m_answers.takeFirst();
        });
    }
    ~ScriptedInput() { InputDialog::setRunner({}); }

    static InputDialogAnswer number(int value) { return { true, QString(), value }; }
    static InputDialogAnswer text(const QString &text) { return { true, text, 0 }; }
    static InputDialogAnswer cancel() { return {}; }

    QList<InputDialogRequest> questions;

private:
    QList<InputDialogAnswer> m_answers;
};
