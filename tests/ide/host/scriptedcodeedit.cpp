#include "scriptedcodeedit.h"

ScriptedCodeEdit::ScriptedCodeEdit(QWidget *parent)
    : CodeEdit(parent)
{
}

bool ScriptedCodeEdit::save()
{
    if (failSave) {
        emit error(tr("Cannot save %1").arg(fileName().toString()));
        return false;
    }
    return CodeEdit::save();
}
