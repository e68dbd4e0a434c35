#include "gui/dialogparent.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &installed()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *DialogParent::window()
{
    return installed().data();
}

void DialogParent::setWindow(QWidget *window)
{
    installed() = window;
}
