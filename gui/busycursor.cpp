/*
 * Pushes onto and pops from Qt's stack of override cursors, which is what lets scopes nest.
 */
#include "gui/busycursor.h"

#include <QApplication>
#include <QCursor>

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}
