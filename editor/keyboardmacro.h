// The process-wide keystroke recording that editor commands append to while
// the main window records a keyboard macro.
#pragma once

#include <QList>
#include <QString>

struct KeyboardMacroStep
{
    int code = 0;
    QString text;
};

enum KeyboardMacroStateValue { KeyboardMacroIdle = 0, KeyboardMacroRecording = 1, KeyboardMacroPaused = 2 };

extern int keyboardMacroState;
extern QList<KeyboardMacroStep> keyboardMacroSteps;

// Appends a step when a macro is being recorded; otherwise does nothing.
void recordKeyboardMacroStep(int code, const QString &text = QString());
