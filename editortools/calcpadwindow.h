// The calculator pad: a programmer's calculator in reverse Polish notation.
// Lines typed into its console, or its buttons, push numbers onto a stack of
// 64-bit words and apply operations to the top of it, in hexadecimal,
// decimal, binary or IEEE floating point; the display above the console
// shows the stack after every command. A failing line or button leaves the
// state as it was before it.
#pragma once

#include "editortools/calcpadstate.h"
#include "gui/textlog/consolewidget.h"
#include "mainwindow/zorvandockwindow.h"

#include <QToolButton>

// Shows a copy of the calculator's state: mode and width, then the stack
// with the top at the bottom.
class CalcpadDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit CalcpadDisplay(QWidget *parent = nullptr);

    CalcpadState state;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The calculator's console: the console widget's line editing, and lines
// printed above the input.
class CalcpadConsole : public ConsoleWidget
{
    Q_OBJECT
public:
    using ConsoleWidget::ConsoleWidget;

    // Prints a line of its own above the input line, which keeps what the
    // user has typed so far.
    void printLine(const QString &text);
};

// A pad button: runs its command text as one token.
class CalcpadButton : public QToolButton
{
    Q_OBJECT
public:
    CalcpadButton(const QString &label, const QString &command, QWidget *parent);

    QString command;
};

class CalcpadWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit CalcpadWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~CalcpadWindow() override;

    CalcpadConsole *console() const { return m_console; }
    CalcpadDisplay *display() const { return m_display; }
    const CalcpadState &state() const { return m_state; }
    QList<CalcpadButton *> buttons() const;

    // Removes and returns the top; throws "Not enough inputs" on an empty stack.
    quint64 pop();
    void push(quint64 value);

public slots:
    // Runs the line's tokens; the first failure undoes the whole line.
    void inputReady(const QString &line);
    // Runs one token; throws the error text as a QString.
    void process(const QString &token);
    // Runs the sending button's command.
    void buttonClicked();

private:
    void runFloating(const QString &token, double (*function)(double));
    void binaryFloating(double (*operation)(double, double));
    void unaryFloating(double (*operation)(double));
    void pushFloating(double value);
    double toFloating(quint64 bits) const;
    // Throws "Bad mode" unless the width has a floating format.
    void requireFloatingWidth() const;
    quint64 readNumber(const QString &token) const;
    void showState();

    CalcpadConsole *m_console = nullptr;
    CalcpadDisplay *m_display = nullptr;
    CalcpadState m_state;
};
