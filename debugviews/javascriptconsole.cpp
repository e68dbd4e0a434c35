#include "debugviews/javascriptconsole.h"

#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"
#include "script/esatom.h"
#include "script/myescontext2.h"

#include <algorithm>

namespace {

const QString JavascriptconsolePrompt = QStringLiteral(">");

} // namespace

JavaScriptConsole::JavaScriptConsole(QWidget *parent, const char *name)
    : ConsoleWidget(parent, name)
{
    connect(this, &ConsoleWidget::inputReady, this, &JavaScriptConsole::process);
    startInput(JavascriptconsolePrompt);
}

JavaScriptConsole::~JavaScriptConsole() = default;

bool JavaScriptConsole::isRunning() const
{
    return m_context && m_context->isRunning();
}

void JavaScriptConsole::deleteContext()
{
    // The running line's machine still uses the context; it is dropped only
    // between lines.
    if (isRunning())
        return;
    m_context.reset();
}

void JavaScriptConsole::process(const QString &line)
{
    // The context processes events while a line runs; a second line must not
    // start inside the first.
    if (isRunning())
        return;
    evaluate(line, QString());
    startInput(JavascriptconsolePrompt);
}

bool JavaScriptConsole::runScript(const QString &text, const QString &fileName)
{
    if (isRunning())
        return false;
    // Shown as a typed comment naming the script, so the log reads as it
    // would had the user asked for it at the prompt.
    setInputString(QStringLiteral("// run ")
                   + (fileName.isEmpty() ? QStringLiteral("(untitled)") : fileName));
    finishInput();
    const bool ok = evaluate(text, fileName);
    startInput(JavascriptconsolePrompt);
    return ok;
}

bool JavaScriptConsole::evaluate(const QString &text, const QString &fileName)
{
    bool ok = true;
    QString output;
    // Typed lines are numbered as the console's lines, so that an error names
    // the line it came from.
    const bool typed = fileName.isEmpty();
    const int firstLine = m_enteredLines + 1;
    if (typed)
        m_enteredLines += int(text.count(QLatin1Char('\n'))) + 1;
    try {
        if (!m_context) {
            auto context = std::make_unique<MyESContext2>();
            initializeContext(context.get());
            m_context = std::move(context);
            if (mainWindow)
                mainWindow->registerScriptContext(m_context.get());
        }
        MyESContext2 &context = *m_context;
        context.setRunning(true);
        const ESCompletion completion = context.evaluate(fileName, text);
        const ESValue &value = completion.value;
        if (completion.type == ESCompletion::Throw) {
            ok = false;
            ESObject *errorPrototype = context.errorPrototype(ESNativeKind::Error);
            if (errorPrototype && context.hasPrototype(errorPrototype, value)) {
                ESObject *error = value.object;
                // An error the script made itself carries no line: its place
                // is then the first line of the text.
                const ESValue lineValue = context.getProperty(error, internName(QStringLiteral("lineNumber")));
                const int line = lineValue.isUndefined() ? 0 : context.toInt32(lineValue);
                const QString place = typed ? tr("console line %1").arg(firstLine + std::max(line, 1) - 1)
                                            : fileName + QLatin1Char(':') + QString::number(std::max(line, 1));
                output = context.toString(context.getProperty(error, internName(QStringLiteral("message"))))
                        + QLatin1Char('\n') + place + QLatin1Char('\n');
            } else {
                output = QStringLiteral("Uncaught exception: ") + context.toString(value)
                        + QLatin1Char('\n');
            }
        } else if (!value.isUndefined()) {
            output = context.toString(value) + QLatin1Char('\n');
        }
        context.setRunning(false);
    } catch (const HException &exception) {
        // A fatal engine error (or a host function's failure) leaves the
        // machine's registers and call depth where the fault was: the
        // context cannot be trusted, so the next line starts a fresh one.
        output = exception.text() + QLatin1Char('\n');
        m_context.reset();
        ok = false;
    }
    append(output);
    return ok;
}

void JavaScriptConsole::stop()
{
    if (m_context)
        m_context->setRunning(false);
}
