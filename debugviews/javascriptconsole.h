// The script console: each typed line runs in one long-lived script context,
// and its value or error is printed below it. The context keeps the GUI
// responsive while a line runs, so stop() can end an endless line.
#pragma once

#include "gui/textlog/consolewidget.h"

#include <memory>

class MyESContext2;

class JavaScriptConsole : public ConsoleWidget
{
    Q_OBJECT
public:
    explicit JavaScriptConsole(QWidget *parent = nullptr, const char *name = nullptr);
    ~JavaScriptConsole() override;

    // Null until the first line runs and after deleteContext.
    MyESContext2 *context() const { return m_context.get(); }
    bool isRunning() const;

    // Runs a whole script (an editor's text) in the console's context, as
    // a typed line runs: its value or error is printed, errors naming the
    // file, and the prompt comes back. The log shows the run as a line of
    // its own. False when it threw, or when a line or script is running.
    bool runScript(const QString &text, const QString &fileName);

public slots:
    // Drops the context and everything the lines made; the next line starts
    // a fresh one. Not while a line runs.
    void deleteContext();
    // Runs one line and prompts again.
    void process(const QString &line);
    // Stops the running line at its context's next poll.
    void stop();

private:
    // Evaluates the text under the file name and prints what it gave; false
    // when it threw.
    bool evaluate(const QString &text, const QString &fileName);

    std::unique_ptr<MyESContext2> m_context;
    // The lines typed so far (a pasted text counts its lines).
    int m_enteredLines = 0;
};
