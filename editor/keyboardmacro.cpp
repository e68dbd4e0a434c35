/*
 * Holds the macro state and steps; a step arriving while idle or paused is dropped.
 */
#include "editor/keyboardmacro.h"

int keyboardMacroState = KeyboardMacroIdle;
QList<KeyboardMacroStep> keyboardMacroSteps;

void recordKeyboardMacroStep(int code, const QString &text)
{
    if (keyboardMacroState == KeyboardMacroRecording)
        keyboardMacroSteps.append({code, text});
}
