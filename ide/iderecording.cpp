// Keystroke recording: the five commands over the process-wide recording
// state the code editors append their operations to, and playback into the
// code editor that has the focus.

#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "editor/keyboardmacro.h"
#include "mainwindow/zorvanaction.h"

#include <QApplication>

namespace {

CodeEdit *focusedCodeEdit()
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->inherits("CodeEdit") ? static_cast<CodeEdit *>(focus) : nullptr;
}

// Gives the key of one command to the other; a command without a key gives
// nothing, so a repeated call never loses the key.
void moveKey(ZorvanAction *from, ZorvanAction *to)
{
    if (!from || !to || from->accel().isEmpty())
        return;
    to->setAccel(from->accel());
    from->setAccel(QKeySequence());
}

} // namespace

void IdeWindow::showRecordingState(bool recording)
{
    if (!recording)
        if (ZorvanAction *pause = action(PauseRecordingAction)) {
            const QSignalBlocker quiet(pause);
            pause->setOn(false);
        }
    setActionEnabled(StartRecordingAction, !recording);
    setActionEnabled(PlayRecordingAction, !recording);
    setActionEnabled(PauseRecordingAction, recording);
    setActionEnabled(StopRecordingAction, recording);
    setActionEnabled(CancelRecordingAction, recording);
    if (recording)
        moveKey(action(StartRecordingAction), action(StopRecordingAction));
    else
        moveKey(action(StopRecordingAction), action(StartRecordingAction));
}

void IdeWindow::startRecording()
{
    if (!focusedCodeEdit())
        return;
    showRecordingState(true);
    if (keyboardMacroState == KeyboardMacroIdle) {
        keyboardMacroState = KeyboardMacroRecording;
        keyboardMacroSteps.clear();
    }
}

void IdeWindow::pauseRecording(bool on)
{
    if (!focusedCodeEdit())
        return;
    if (on && keyboardMacroState == KeyboardMacroRecording)
        keyboardMacroState = KeyboardMacroPaused;
    else if (!on && keyboardMacroState == KeyboardMacroPaused)
        keyboardMacroState = KeyboardMacroRecording;
}

void IdeWindow::stopRecording()
{
    showRecordingState(false);
    keyboardMacroState = KeyboardMacroIdle;
}

void IdeWindow::cancelRecording()
{
    stopRecording();
    keyboardMacroSteps.clear();
}

void IdeWindow::playRecording()
{
    if (CodeEdit *edit = focusedCodeEdit())
        edit->playKeyboardMacro();
}
