// The immediate window: a console in which each typed expression is
// evaluated and its value printed below it, by the debugger while a debug
// session can evaluate, else as an integer expression by the program's own
// evaluator in the environment's display format.
#pragma once

#include "mainwindow/zorvandockwindow.h"

class ConsoleWidget;

class DebugImmediateWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit DebugImmediateWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~DebugImmediateWindow() override;

    ConsoleWidget *console() const { return m_console; }

public slots:
    // Evaluates the line, prints the outcome and prompts again.
    void inputReady(const QString &line);

private:
    void evaluate(const QString &line);

    ConsoleWidget *m_console;
};
