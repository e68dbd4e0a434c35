/*
 * Runs a read, evaluate, print loop on a console: a typed line arrives in inputReady, passes
 * through evaluate, and its text is appended before the next prompt opens. With a debugger and a
 * debug context, the debugger writes the value into a text view; otherwise an integer evaluator
 * yields a number that is formatted here. The radix and the float format are fetched for each line
 * and serve both paths.
 */
#include "debugviews/debugimmediatewindow.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/textvariableview.h"
#include "debugviews/valuetext.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/expression/expressionparser.h"
#include "foundation/expression/simpleexpressionparser.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/textlog/consolewidget.h"
#include "mainwindow/zorvanwindow.h"

namespace {

const QString Prompt = QStringLiteral(">");

} // namespace

DebugImmediateWindow::DebugImmediateWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "DebugImmediateWindow")
{
    setWindowTitle(tr("Immediate"));
    m_console = new ConsoleWidget(this, "ImmediateConsole");
    mainLayout()->addWidget(m_console, 100);
    connect(m_console, &ConsoleWidget::inputReady, this, &DebugImmediateWindow::inputReady);
    m_console->startInput(Prompt);
}

DebugImmediateWindow::~DebugImmediateWindow() = default;

void DebugImmediateWindow::inputReady(const QString &line)
{
    // Every failure ends in a message and a new prompt: an exception that
    // left this slot would end the program from the event loop.
    try {
        evaluate(line);
    } catch (const ParserException &exception) {
        m_console->append(exception.message() + QLatin1Char('\n'));
    } catch (const HException &exception) {
        m_console->append(exception.text() + QLatin1Char('\n'));
    } catch (const std::exception &exception) {
        m_console->append(QString::fromLocal8Bit(exception.what()) + QLatin1Char('\n'));
    } catch (...) {
        m_console->append(tr("The expression could not be evaluated.") + QLatin1Char('\n'));
    }
    // No handler above returns or rethrows, so this is reached after a failure as well as after a
    // success; without it the console would get no further input line.
    m_console->startInput(Prompt);
}

// Appends at most one result and leaves both the prompt and the catching of exceptions to
// inputReady. An evaluator that reports false adds no text.
void DebugImmediateWindow::evaluate(const QString &line)
{
    const int radix = displayRadixSetting();
    const QString floatFormat = debuggerOptionText(&EnvironmentSettings::debuggerFloatFormat);
    TextVariableView view(radix,
                          debuggerOptionNumber(&EnvironmentSettings::debuggerArrayElementsShown) + 1,
                          false, false, true,
                          debuggerOptionFlag(&EnvironmentSettings::debuggerCharPointersAsStrings),
                          floatFormat, true, false, true);
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (mainWindow && debugger && mainWindow->hasDebugContext()) {
        EvaluationContext context;
        context.frame = mainWindow->selectedFrame();
        if (debugger->evaluateInto(context, line, line, view))
            m_console->append(view.text() + QLatin1Char('\n'));
        // The debugger's answer is final: when evaluateInto reports false, the line is not tried
        // again as a plain integer expression.
        return;
    }
    bool ok = false;
    const quint64 result
            = ExpressionParser::evaluateIntegerExpression(SimpleExpressionParser::instance(), line, &ok);
    if (!ok)
        return;
    const ExpressionValue value = ExpressionValue::fromUnsigned(result, 8);
    QString text;
    // UnsignedDecimal and Character are display formats, not number bases, so both print in base
    // 10 with a flag of their own; a radix such as 16 is passed on as the base itself.
    if (radix == DisplayFormat::UnsignedDecimal)
        text = value.toText(10, true, false, floatFormat);
    else if (radix == DisplayFormat::Character)
        text = value.toText(10, false, true, floatFormat);
    else
        text = value.toText(radix, false, false, floatFormat);
    m_console->append(text + QLatin1Char('\n'));
}
