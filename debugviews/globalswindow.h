// The globals window: every global variable of the program.
#pragma once

#include "debugviews/variablewindow.h"

class GlobalsWindow : public VariableWindow
{
    Q_OBJECT
public:
    explicit GlobalsWindow(QWidget *parent = nullptr, const char *name = "Globals");
    ~GlobalsWindow() override;
};
