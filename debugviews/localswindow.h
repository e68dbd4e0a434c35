// The locals window: the variables of the selected call frame.
#pragma once

#include "debugviews/variablewindow.h"

class LocalsWindow : public VariableWindow
{
    Q_OBJECT
public:
    explicit LocalsWindow(QWidget *parent = nullptr, const char *name = "Locals");
    ~LocalsWindow() override;

public slots:
    void settingChanged(const QString &key);
};
