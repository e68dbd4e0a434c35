/*
 * Feeds each entered line to the Forth interpreter and shows what it prints through a small output
 * object that appends to the console. The line's source is lent to the interpreter as a raw
 * pointer only while process runs.
 */
#include "debugviews/fsconsole.h"

#include "debugviews/source.h"
#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"

FSConsole::FSConsole(QWidget *parent, const char *name) : ConsoleWidget(parent, name)
{
    // Forth answers on the line that was typed.
    newLineOnReturn = false;
    m_words.install(m_interpreter);
    m_interpreter.setOutput(&m_output);
    connect(this, &ConsoleWidget::inputReady, this, &FSConsole::process);
    startInput();
}

FSConsole::~FSConsole()
{
    // m_output is declared after m_interpreter, so it is destroyed first; detaching it keeps the
    // interpreter from holding a pointer to a dead object.
    m_interpreter.setOutput(nullptr);
}

void FSConsole::process(const QString &line)
{
    append(QStringLiteral(" "));
    StringSource source(line);
    m_interpreter.setSource(&source);
    try {
        // Errors reach the console through the output; the text is the same.
        m_interpreter.interpret();
    } catch (const HException &exception) {
        append(exception.text() + QLatin1Char('\n'));
    }
    m_interpreter.setSource(nullptr);
    if (m_interpreter.state() != 0) {
        startInput(QStringLiteral(">"));
    } else {
        append(QStringLiteral(" OK"));
        startInput(QString());
    }
    if (mainWindow)
        mainWindow->focusWindow(this);
}

void FSConsole::Output::error(const QString &text)
{
    m_console->append(text);
}

void FSConsole::Output::type(const QString &text)
{
    m_console->append(text);
}
