/*
 * Walks a widget tree and applies the acceptors in it, starting with the root.
 */
#include "projectwindow/propertyacceptorinterface.h"

#include <QWidget>

int acceptPropertyAcceptors(QWidget *root)
{
    int count = 0;
    // findChildren returns descendants only, so the root is added by hand.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(widget)) {
            acceptor->accept();
            ++count;
        }
    }
    return count;
}
