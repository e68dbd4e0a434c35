// The window's keyboard-map and About commands.
#include "ide/idewindow.h"

#include "mainwindow/aboutdialog.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/keyboardmapdialog.h"

void IdeWindow::applyKeyboardMaps()
{
    applyInstalledKeyboardMaps(this);
}

void IdeWindow::keyboardMapClicked()
{
    KeyboardMapDialog dialog(this, this);
    dialog.exec();
}

void IdeWindow::aboutClicked()
{
    AboutDialog dialog(this);
    dialog.exec();
}
