// The command console: every entered line is interpreted by the console's own
// Forth interpreter with the console words (see forthconsolewords.h),
// acknowledged with " OK", or prompted with ">" while a definition is being
// compiled. Interpreter errors and printed numbers appear in the console.
#pragma once

#include "debugviews/forthconsolewords.h"
#include "debugviews/forthinterpreter.h"
#include "debugviews/forthoutput.h"
#include "gui/textlog/consolewidget.h"

class FSConsole : public ConsoleWidget
{
    Q_OBJECT
public:
    explicit FSConsole(QWidget *parent = nullptr, const char *name = nullptr);
    ~FSConsole() override;

    ForthInterpreter &interpreter() { return m_interpreter; }

public slots:
    void process(const QString &line);

private:
    class Output : public ForthOutput
    {
    public:
        explicit Output(FSConsole *console) : m_console(console) {}
        void error(const QString &text) override;
        void type(const QString &text) override;

    private:
        FSConsole *m_console;
    };

    ForthConsoleWords m_words;
    ForthInterpreter m_interpreter;
    Output m_output { this };
};
