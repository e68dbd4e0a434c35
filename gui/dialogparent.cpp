/*
 * Keeps one guarded window pointer for the whole program, in a function-local static created on
 * first use.
 */
#include "gui/dialogparent.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &dialogparentInstalled()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *DialogParent::window()
{
    return dialogparentInstalled().data();
}

void DialogParent::setWindow(QWidget *window)
{
    dialogparentInstalled() = window;
}
