/*
 * Lets a test force a save to fail and play a text drag as events sent straight back to this
 * editor.
 */
#include "scriptedcodeedit.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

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

Qt::DropAction ScriptedCodeEdit::execTextDrag(QMimeData *data)
{
    if (!dropAt)
        return CodeEdit::execTextDrag(data);
    const QPoint at = *dropAt;
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
    Qt::DropAction result = Qt::IgnoreAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &move);
    // The drop is sent only if both enter and move were accepted; otherwise the result stays
    // IgnoreAction.
    if (enter.isAccepted() && move.isAccepted()) {
        QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(this, &drop);
        if (drop.isAccepted())
            result = drop.dropAction();
    }
    // The events only borrow the data, so it is deleted after the last of them, and the caller
    // must not use it again.
    delete data;
    return result;
}
