// The autos window: the variables the current line of the selected call
// frame uses.
#pragma once

#include "debugviews/variablewindow.h"

class AutosWindow : public VariableWindow
{
    Q_OBJECT
public:
    explicit AutosWindow(QWidget *parent = nullptr, const char *name = "Autos");
    ~AutosWindow() override;
};
