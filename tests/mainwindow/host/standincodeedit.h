// Until the code editor exists, the main window knows it by its class name
// alone; this widget carries that name for the main-window tests.
#pragma once

#include <QWidget>

class CodeEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CodeEdit(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
};
